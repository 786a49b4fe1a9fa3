#pragma once
// The help button's address log: with KESTIN_URL_LOG naming a file (1 to 259 characters), an
// opened address is appended to it as one line instead of going to the browser.
// UI thread; opens and writes the file.
namespace kestin::ui {

// False when the variable is missing, empty or too long (the caller opens the browser). A file
// that cannot be opened is skipped silently (true: nothing is opened either).
bool LogUrl(const char* url);

}  // namespace kestin::ui
