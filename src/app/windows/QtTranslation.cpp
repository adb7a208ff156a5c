/*
 * Installs Qt's catalogue only if it loads; the destructor removes it only if it was installed,
 * while the translator still exists.
 */
#include "QtTranslation.h"

#include <QCoreApplication>

QtTranslation::QtTranslation(const QLocale& locale, const QString& folder) {
    m_installed = m_translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
                  QCoreApplication::installTranslator(&m_translator);
}

QtTranslation::~QtTranslation() {
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
