#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <thread>

// Writes `content` into a named pipe on a thread of its own, as another program would. finish() waits for it;
// a command that never read the pipe to its end has the rest drained instead of leaving the writer blocked.
class PipeFeeder {
public:
    PipeFeeder(const QString& pipe, const QByteArray& content)
        : m_pipe(pipe), m_writer([this, content] {
              QFile file(m_pipe);
              if (file.open(QIODevice::WriteOnly))
                  file.write(content);
              m_written = true; // before the pipe closes, so that a reader that saw its end sees this too
          }) {}
    ~PipeFeeder() { finish(); }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    void finish() {
        if (!m_writer.joinable())
            return;
        if (!m_written) {
            QFile drain(m_pipe);
            if (drain.open(QIODevice::ReadOnly))
                drain.readAll();
        }
        m_writer.join();
    }

private:
    QString m_pipe;
    std::atomic<bool> m_written = false;
    std::thread m_writer;
};
