#pragma once

#include <QByteArrayView>
#include <QString>

// A file name as the system holds it (bytes, not necessarily UTF-8), made fit for a one-line message: valid
// UTF-8 stays as it is; a byte that is no part of valid UTF-8, a control character (a newline could forge a
// second message line), DEL and a C1 control become \xHH, and a backslash becomes \\ so that the escapes stay
// unambiguous. Two different names never look alike.
QString displayName(QByteArrayView name);
