#pragma once
// Where the program looks for things: the working directory that holds the data files, the
// program's base name, and the stand-ins for the Windows and system directories that the
// required-files message names.

#include <string>
#include <string_view>

namespace tolvane {

// Appends "/" unless the text already ends in one; an empty text becomes "/".
std::string WithTrailingSeparator(std::string path);

// The operating-system directory. Linux has no Windows directory; its counterpart is /usr,
// the tree the distribution installs its programs and shared files into. "/" when it is
// missing.
std::string WindowsDirectoryPath();

// The directory the shared libraries the program runs on were loaded from (the C++ run-time
// library, Qt, the graph component), such as /usr/lib/x86_64-linux-gnu/. "/" when it
// cannot be found.
std::string SystemDirectoryPath();

// The system directory, unless it occurs within the Windows directory (as a failed query's
// "/" does): then the Windows directory.
std::string SystemFilesDirectory(const std::string& windowsDirectory,
                                 const std::string& systemDirectory);

// The current directory ending in "/"; the root stays "/". "./" when the current directory
// has been removed, so that the data files are simply not found.
std::string WorkingDirectory();

// The program file's name without directory and extension: /usr/bin/tolvane -> tolvane.
// A name starting with its only dot (".tolvane") has no extension.
std::string BaseNameOf(std::string_view programPath);

}  // namespace tolvane
