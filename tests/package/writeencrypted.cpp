// Writes an encrypted file through the engine, as the window's encrypt commands do, for the file-type tests.
//   writeencrypted PATH
#include "Cipher.h"
#include "OneShot.h"

#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: writeencrypted PATH\n");
        return 2;
    }
    const Text text("Meet me at the old mill at noon.\r\n");
    const auto noTick = [](qint64) {};
    const StretchedKeyword keyword = StretchKeyword("keyword", text.size(), noTick);
    WriteEncryptedFile(QString::fromLocal8Bit(argv[1]), EncodeText(text, keyword, noTick));
    return 0;
}
