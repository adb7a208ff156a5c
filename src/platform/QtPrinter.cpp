#include "QtPrinter.h"

#include "Failure.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

constexpr double twipsPerInch = 1440.0;

} // namespace

QtPrinter::QtPrinter() = default;

QtPrinter::QtPrinter(const QString& pdfPath) : m_pdfPath(pdfPath) {}

QtPrinter::~QtPrinter() {
    abandon();
}

QPrinter& QtPrinter::printer() {
    if (m_printer)
        return *m_printer;
    if (m_pdfPath.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Failure("There is no default printer.");
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfPath);
    }
    m_printer->setFullPage(false); // positions count from the printable area
    m_printer->setDocName(QStringLiteral("Krelvo 5.0"));
    return *m_printer;
}

void QtPrinter::setCurrentX(double twips) {
    printer();
    m_x = twips;
}

void QtPrinter::setCurrentY(double twips) {
    printer();
    m_y = twips;
}

void QtPrinter::setPrintQuality(int quality) {
    printer();
    // -4 asks for the highest quality, which HighResolution mode (chosen when the printer is created) already
    // gives; other values are only recorded.
    m_quality = quality;
}

void QtPrinter::setFont(const QString& name, double size, bool bold, bool italic, bool underline) {
    printer();
    QFont font(name);
    if (size > 0.0)
        font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(m_font.strikeOut());
    m_font = font;
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

void QtPrinter::setFontStrikethru(bool strikethru) {
    printer();
    m_font.setStrikeOut(strikethru);
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

void QtPrinter::setForeColor(const QColor& color) {
    printer();
    m_color = color;
    if (m_painter.isActive())
        m_painter.setPen(m_color);
}

void QtPrinter::beginJob() {
    QPrinter& device = printer();
    if (!m_painter.begin(&device))
        throw Failure("The print job could not be started.");
    m_painter.setFont(m_font);
    m_painter.setPen(m_color);
}

void QtPrinter::Print(const QString& text) {
    if (!m_painter.isActive())
        beginJob();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (const QString& line : lines)
        printLine(line);
}

void QtPrinter::printLine(const QString& line) {
    const double perTwip = m_printer->resolution() / twipsPerInch;
    // Metrics of the font as it will be drawn on this device, not on the screen.
    const QFontMetricsF metrics(m_painter.font(), m_printer.get());
    const double lineHeight = metrics.lineSpacing();
    const double pageHeight = m_printer->height();
    double top = m_y * perTwip;
    // A line that does not fit goes to a new page, unless it already stands at the top of one (a font
    // taller than the page would otherwise ask for pages forever).
    if (top > 0.0 && top + lineHeight > pageHeight) {
        if (!m_printer->newPage())
            throw Failure("The printer could not start a new page.");
        top = 0.0;
    }
    if (!line.isEmpty())
        m_painter.drawText(QPointF(m_x * perTwip, top + metrics.ascent()), line);
    m_y = (top + lineHeight) / perTwip;
    m_x = 0.0;
}

void QtPrinter::EndDoc() {
    printer();
    if (m_painter.isActive()) {
        const bool ended = m_painter.end();
        const QPrinter::PrinterState state = m_printer->printerState();
        reset();
        if (!ended || state == QPrinter::Error || state == QPrinter::Aborted)
            throw Failure("The print job failed.");
        return;
    }
    reset();
}

void QtPrinter::abandon() {
    if (m_painter.isActive()) {
        // Qt's PDF and CUPS engines cannot abort a job; ending the painter is the only way to release it.
        // A PDF file of an abandoned job is removed so that no half-written output is left behind.
        const bool aborted = m_printer->abort();
        m_painter.end();
        if (!aborted && !m_pdfPath.isEmpty())
            QFile::remove(m_pdfPath);
    }
    reset();
}

void QtPrinter::reset() {
    m_printer.reset();
    m_x = 0.0;
    m_y = 0.0;
}
