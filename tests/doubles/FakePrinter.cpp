/*
 * Keeps a print job in memory. The setters, Print() and EndDoc() pass through step() first, which
 * logs the operation and may throw before any state changes; printed texts stay pending until
 * EndDoc() publishes them or abandon() drops them.
 */
#include "FakePrinter.h"

#include "Failure.h"

void FakePrinter::step(const QString& operation) {
    operations.append(operation);
    // Only the first word is compared, so a failAt of "CurrentX" matches "CurrentX 99".
    if (!failAt.isEmpty() && operation.section(u' ', 0, 0) == failAt)
        throw Failure("printer error at " + operation.toStdString());
}

void FakePrinter::setCurrentX(double twips) {
    step(QStringLiteral("CurrentX %1").arg(twips));
    currentX = twips;
}

void FakePrinter::setCurrentY(double twips) {
    step(QStringLiteral("CurrentY %1").arg(twips));
    currentY = twips;
}

void FakePrinter::setPrintQuality(int quality) {
    step(QStringLiteral("PrintQuality %1").arg(quality));
    printQuality = quality;
}

void FakePrinter::setFont(const QString& name, double size, bool bold, bool italic, bool underline) {
    step(QStringLiteral("Font"));
    font.name = name;
    font.size = size;
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
}

void FakePrinter::setFontStrikethru(bool strikethru) {
    step(QStringLiteral("FontStrikethru"));
    font.strikethru = strikethru;
}

void FakePrinter::setForeColor(const QColor& color) {
    step(QStringLiteral("ForeColor"));
    font.color = color;
}

void FakePrinter::Print(const QString& text) {
    step(QStringLiteral("Print"));
    m_pending.append(text);
}

void FakePrinter::EndDoc() {
    step(QStringLiteral("EndDoc"));
    // Replaces the lines of the job before.
    printedLines = m_pending;
    m_pending.clear();
    ++jobsEnded;
}

void FakePrinter::abandon() {
    // Logged without step(), so failAt cannot make it throw. A job counts as abandoned only if
    // texts were pending.
    operations.append(QStringLiteral("abandon"));
    if (!m_pending.isEmpty())
        ++jobsAbandoned;
    m_pending.clear();
}
