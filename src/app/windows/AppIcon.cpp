#include "AppIcon.h"

// The resources live in a static library: nothing references them, so the linker would drop them unless
// they are registered explicitly. Q_INIT_RESOURCE must be used outside any namespace.
static void initKrelvoResources() {
    Q_INIT_RESOURCE(krelvo);
}

QIcon AppIcon::icon() {
    static const bool registered = (initKrelvoResources(), true);
    (void)registered;
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/krelvo5.png"), QSize(32, 32));
    return icon;
}
