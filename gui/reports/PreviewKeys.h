// The keys of the report preview, as key indexes.
#pragma once

// Key index of a Qt key code (`Qt::Key`), -1 for other keys.
int KeyToIndex(int key);
