#pragma once

#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

// Qt's own texts (the standard buttons of message boxes, the labels of the file and font dialogs) in the desktop's
// language, from the translations Qt installs beside itself; the program's own texts stay as they are. Where no
// translation is found, Qt's own English stays. Installed for as long as the object lives.
class QtTranslation {
public:
    // Needs the application object. `locale` is the desktop's unless told otherwise; its languages are tried in
    // the order the user prefers them.
    explicit QtTranslation(const QLocale& locale = QLocale(),
                           const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    ~QtTranslation();
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // Whether a translation was found and is in use.
    bool isInstalled() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
