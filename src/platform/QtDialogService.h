#pragma once

#include "DialogService.h"

// The open, save and font dialogs as modal Qt dialogs over the active window.
class QtDialogService : public DialogService {
public:
    enum class FileDialogs {
        Platform,  // the desktop's own (a portal, KDE's, GTK's) where it has them, Qt's widget dialogs elsewhere
        QtWidgets, // always Qt's widget dialogs: what tests use, since they can drive them on every desktop
    };

    explicit QtDialogService(FileDialogs fileDialogs = FileDialogs::Platform) : m_fileDialogs(fileDialogs) {}
    std::optional<QString> openFile(const DialogRequest& request) override;
    std::optional<QString> saveFile(const DialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const DialogRequest& request) override;

    // The request's filters as QFileDialog understands them: "*.*" means every file, as users expect,
    // where Qt would otherwise only show names that contain a dot.
    static QStringList qtNameFilters(const QStringList& nameFilters);

private:
    std::optional<QString> runFileDialog(const DialogRequest& request, bool save) const;

    FileDialogs m_fileDialogs;
};
