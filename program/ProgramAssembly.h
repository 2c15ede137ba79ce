// The one place the program is put together: the windows beside the main
// window, their owner, and the hooks between them.
#pragma once

class MainWindow;

// Makes every other window (hidden, owned by MAIN; the totals table at its
// first opening) and ties the main window's buttons, its fetch and the
// windows after a fetch to them.
void AssembleProgram(MainWindow& main);
