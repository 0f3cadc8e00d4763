#pragma once
// Texts below the user interface are 8-bit Windows-1252 std::strings, as the vendor files and
// INI files are; these convert at the border to Qt.
#include <QString>
#include <string>
#include <string_view>

QString ToQString(std::string_view cp1252);
std::string FromQString(const QString &text);

std::string TrimRight(std::string_view s);  // trailing blanks and control characters
std::string TrimLeft(std::string_view s);
std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only, as the INI rules do
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive compare
int CompareText(std::string_view a, std::string_view b);
