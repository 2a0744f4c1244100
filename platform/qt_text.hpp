#pragma once
// The boundary between Qt's strings and the core's bytes.

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "common/text_lines.hpp"

namespace tolvane {

// Field texts are Windows-1252 in the core and in files.
inline std::string Cp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }
inline QString FromCp1252(std::string_view bytes) {
  return QString::fromStdString(Cp1252ToUtf8(bytes));
}

// Paths and the messages that carry them are in the file system's encoding.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString FromPathBytes(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace tolvane
