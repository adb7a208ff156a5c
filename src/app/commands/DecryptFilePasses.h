#pragma once

#include "EncryptedFileDecryptor.h"
#include "EncryptedFileSource.h"
#include "Text.h"
#include "TickOperation.h"
#include "WriteBehind.h"

#include <QString>
#include <functional>
#include <optional>

// The decrypt command's passes over its encrypted file, holding neither the list nor the text: the core's
// EncryptedFileSource and EncryptedFileDecryptor with the list read ahead on a worker thread (ReadAhead) while the
// window's thread decodes. scan() checks the signature and measures the list; decodeForDisplay() decodes it for
// the bar, keeping only the characters the text box shows; save() reads and decodes it again straight into the
// text file, which a worker writes (WriteBehind) while the next piece is decoded. The file stays open from scan() to
// the end and must hold the same list every time; a file that cannot be read twice (a named pipe) is copied into an
// unnamed temporary file by scan() and read from there. A stop (CommandStop) ends every step with Failure and saves
// nothing.
class DecryptFilePasses {
public:
    explicit DecryptFilePasses(const QString& path) : m_path(path) {}
    ~DecryptFilePasses();

    // Opens the file and measures its list (EncryptedFileSource::measure). False, with nothing more read, when it
    // does not begin with the signature. Throws Failure when it cannot be opened or read, or ends before the list
    // or inside it. May run on a worker thread, as long as nothing else uses this object meanwhile.
    bool scan();
    qint64 listSize() const { return m_source->listSize(); }
    bool listHoldsQuote() const { return m_source->listHoldsQuote(); }

    // After scan(): stretches `keyword` over the list and decodes it, ticking as stretching and decoding the whole
    // list do (EncryptedFileDecryptor::stretchAndDecode), and returns the first `shownLength` characters of the
    // text. Throws Failure as decoding does, and when the file changed.
    Text decodeForDisplay(const Text& keyword, const EncryptedFileDecryptor::Progress& progress, qsizetype shownLength);

    // After decodeForDisplay(): writes the whole text followed by CR LF to `path`, as SaveTextFile does, reading
    // and decoding the list once more; one tick per byte of the list. Commits only when the list is the one read
    // before: a file changed meanwhile throws Failure and leaves nothing behind.
    void save(const QString& path, const TickOperation& tick = {});

    // Bytes held of the list and the text at the moment: the text kept for display, a piece of decoded text, the
    // reader's buffers and the pieces read ahead (the source's), the pieces waiting to be written. Bounded whatever the
    // file's size. Asked on the window's thread, from a tick.
    qint64 heldBytes() const;

private:
    // Runs `pass` over a new pass of the list, its pieces read ahead.
    void readAhead(const std::function<void(const EncryptedFileDecryptor::PieceSource&)>& pass);

    QString m_path;
    std::optional<EncryptedFileSource> m_source;
    std::optional<EncryptedFileDecryptor> m_decryptor;
    Text m_shown;
    std::optional<WriteBehind> m_writing; // during save()
};
