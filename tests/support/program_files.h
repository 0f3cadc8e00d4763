#pragma once
// Files a test puts into the program folder: their paths, texts written whole, copies.
#include "core/files.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

struct ProgramFiles {
    // The path of `name` in the program folder.
    std::string P(const std::string &name) const { return ProgramFolder() + name; }
    // Writes the file whole, making its folder first.
    void Put(const std::string &path, const std::string &text)
    {
        QDir().mkpath(QString::fromStdString(ExtractFilePath(path)));
        AtomicWriteFile(path, text);
    }
    // Copies a file over whatever stands at `to`.
    void Copy(const std::string &from, const std::string &to)
    {
        QFile::remove(QString::fromStdString(to));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(from), QString::fromStdString(to))) << from;
    }
};
