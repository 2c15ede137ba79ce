# Writes the CTest file of a test program. Each GoogleTest case is a CTest
# test of its own, named <Suite>.<Case>; in the folders named by PER_SUITE
# each suite is one, named <folder>.<Suite> (gui.main.ObjectNames), so that
# its cases share one process and pay the start of the application, the
# windows and the database engine once. Every test is labelled with its
# layer and its folder under tests/: core and core.fetch, gui and gui.main.
# A suite lives in one folder.
#   cmake -DEXE=<test program> -DOUT=<CTest file> -DTESTS=<tests/ source folder>
#         -DBUILD=<folders the compiler may have run in, separated by |>
#         -DWORKDIR=<working folder of the tests>
#         -DPER_SUITE=<folders under tests/, separated by |> -P register_tests.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        ${EXE} --gtest_list_tests --gtest_output=json:${OUT}.json
                OUTPUT_QUIET ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 60)
if(NOT _rc EQUAL 0)
  file(REMOVE ${OUT} ${OUT}.json)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}): ${_err}")
endif()
file(READ ${OUT}.json _json)
file(REMOVE ${OUT}.json)
string(REPLACE "|" ";" _perSuite "${PER_SUITE}")

# The folder under tests/ of the source file FILE, as the listing gives it:
# relative to the folder the compiler ran in when ccache rewrote it (the
# build's top with Ninja, the tests' with Makefiles).
string(REPLACE "|" ";" _compileDirs "${BUILD}")
function(_folder_of file out)
  set(_abs "${file}")
  foreach(_d IN LISTS _compileDirs)
    get_filename_component(_try "${file}" ABSOLUTE BASE_DIR "${_d}")
    if(EXISTS "${_try}")
      set(_abs "${_try}")
      break()
    endif()
  endforeach()
  file(RELATIVE_PATH _rel "${TESTS}" "${_abs}")
  if(_rel MATCHES "^\\.\\./")
    message(FATAL_ERROR "${EXE}: ${file} is not under ${TESTS}")
  endif()
  get_filename_component(_dir "${_rel}" DIRECTORY)
  set(${out} "${_dir}" PARENT_SCOPE)
endfunction()

set(_text "")
string(JSON _suiteCount LENGTH "${_json}" testsuites)
math(EXPR _lastSuite "${_suiteCount} - 1")
foreach(_s RANGE 0 ${_lastSuite})
  if(_suiteCount EQUAL 0)
    break()
  endif()
  string(JSON _suiteJson GET "${_json}" testsuites ${_s})
  string(JSON _suite GET "${_suiteJson}" name)
  string(JSON _caseCount LENGTH "${_suiteJson}" testsuite)
  math(EXPR _lastCase "${_caseCount} - 1")
  set(_folder "")
  set(_cases "")
  foreach(_c RANGE 0 ${_lastCase})
    string(JSON _case GET "${_suiteJson}" testsuite ${_c} name)
    string(JSON _file GET "${_suiteJson}" testsuite ${_c} file)
    _folder_of("${_file}" _dir)
    if(_folder AND NOT _dir STREQUAL _folder)
      message(FATAL_ERROR "${EXE}: suite ${_suite} has cases in ${_folder} and in ${_dir}")
    endif()
    set(_folder "${_dir}")
    list(APPEND _cases "${_case}")
  endforeach()

  string(REPLACE "/" "." _label "${_folder}")
  string(REGEX REPLACE "/.*" "" _layer "${_folder}")
  set(_labels "${_layer}")
  if(NOT _label STREQUAL _layer)
    list(APPEND _labels "${_label}")
  endif()
  set(_grouped FALSE)
  foreach(_p IN LISTS _perSuite)
    if(_folder STREQUAL _p OR _folder MATCHES "^${_p}/")
      set(_grouped TRUE)
    endif()
  endforeach()
  set(_common "ENVIRONMENT QT_QPA_PLATFORM=offscreen WORKING_DIRECTORY [=[${WORKDIR}]=] LABELS [=[${_labels}]=]")

  if(_grouped)
    set(_name "${_label}.${_suite}")
    string(APPEND _text
      "add_test([=[${_name}]=] [=[${EXE}]=] [=[--gtest_filter=${_suite}.*]=])\n"
      "set_tests_properties([=[${_name}]=] PROPERTIES TIMEOUT 300 ${_common})\n")
    if(_suite MATCHES "^DISABLED_")
      string(APPEND _text "set_tests_properties([=[${_name}]=] PROPERTIES DISABLED TRUE)\n")
    endif()
  else()
    foreach(_case IN LISTS _cases)
      set(_name "${_suite}.${_case}")
      string(APPEND _text
        "add_test([=[${_name}]=] [=[${EXE}]=] [=[--gtest_filter=${_name}]=] --gtest_also_run_disabled_tests)\n"
        "set_tests_properties([=[${_name}]=] PROPERTIES TIMEOUT 180 ${_common}"
        " SKIP_REGULAR_EXPRESSION [=[\\[  SKIPPED \\]]=])\n")
      if(_suite MATCHES "^DISABLED_" OR _case MATCHES "^DISABLED_")
        string(APPEND _text "set_tests_properties([=[${_name}]=] PROPERTIES DISABLED TRUE)\n")
      endif()
    endforeach()
  endif()
endforeach()
file(WRITE ${OUT}.tmp "${_text}")
file(RENAME ${OUT}.tmp ${OUT})
