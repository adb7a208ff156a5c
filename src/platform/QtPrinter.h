#pragma once

#include "Printer.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPrinter;

// The printer through Qt Print Support: the system's default printer (a CUPS queue on Linux), or a PDF file.
//
// With no default printer every operation throws Failure, the position setters included, so the print
// command fails at its first step, before its font dialog appears. The job begins at the first Print and
// is sent by EndDoc; a new default printer is looked up for every job.
class QtPrinter : public Printer {
public:
    QtPrinter();                                // the system's default printer
    explicit QtPrinter(const QString& pdfPath); // renders the job to this PDF file instead
    ~QtPrinter() override;

    QtPrinter(const QtPrinter&) = delete;
    QtPrinter& operator=(const QtPrinter&) = delete;

    void setCurrentX(double twips) override;
    void setCurrentY(double twips) override;
    void setPrintQuality(int quality) override;
    void setFont(const QString& name, double size, bool bold, bool italic, bool underline) override;
    void setFontStrikethru(bool strikethru) override;
    void setForeColor(const QColor& color) override;
    void Print(const QString& text) override;
    void EndDoc() override;
    void abandon() override;

private:
    QPrinter& printer(); // the job's printer, created on first use; throws when there is none
    void beginJob();
    void printLine(const QString& line);
    void reset();

    QString m_pdfPath; // empty: the default printer
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    double m_x = 0.0; // twips from the left of the printable area
    double m_y = 0.0; // twips from the top of the printable area
    int m_quality = -4;
    QFont m_font;
    QColor m_color = Qt::black;
};
