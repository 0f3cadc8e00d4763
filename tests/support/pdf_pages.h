#pragma once
// What a printed PDF holds, read with the poppler tools (pdfinfo, pdftotext): its number of
// pages and the text of one page.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

namespace pdf_pages
{
inline std::string Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return p.readAllStandardOutput().toStdString();
}

// -1 when the file cannot be read.
inline int PageCount(const std::string &pdf)
{
    const std::string info = Run("pdfinfo", {QString::fromStdString(pdf)});
    const QRegularExpressionMatch m =
        QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromStdString(info));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of page `page` (from 1).
inline std::string PageText(const std::string &pdf, int page)
{
    return Run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                             QString::fromStdString(pdf), "-"});
}
} // namespace pdf_pages
