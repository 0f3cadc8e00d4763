#pragma once
// The text of a PDF file as pdftotext reads it, every run of blanks as one blank (pdftotext
// lays columns out with blanks of its own).
#include <QProcess>

#include <string>

inline std::string PdfText(const std::string &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(30000))
        return {};
    std::string out;
    for (char ch : p.readAllStandardOutput().toStdString())
        if (ch != ' ' || out.empty() || out.back() != ' ')
            out += ch;
    return out;
}
