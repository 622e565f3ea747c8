// What the program takes from the machine while a test runs it: the files of a
// folder it opened (inotify), the most memory it held (the peak resident size, Linux), and a
// memory limit it runs under (so that reading without end fails quickly instead of filling the
// machine); a case run in a child process under a memory and a time limit; files of the station
// a stored HTML text names.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

// The files of a folder opened or read while the watcher lives (its own reads not counted).
class ArquivosAbertos {
public:
    explicit ArquivosAbertos(const QString &pasta)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(pasta).constData(), IN_OPEN | IN_ACCESS);
    }
    ~ArquivosAbertos()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    ArquivosAbertos(const ArquivosAbertos &) = delete;
    ArquivosAbertos &operator=(const ArquivosAbertos &) = delete;

    bool Observando() const { return fd_ >= 0; }
    // The names opened or read since the last call, in order, each once.
    QStringList Lidos()
    {
        QStringList nomes;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                const QString nome = e->len ? QFile::decodeName(e->name) : QString();
                if (!nomes.contains(nome))
                    nomes << nome;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return nomes;
    }

private:
    int fd_ = -1;
};

// A line of /proc/self/status in kB ("VmHWM", "VmRSS", "VmSize").
inline qint64 StatusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray chave = QByteArray(campo) + ':';
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(chave))
            return linha.mid(chave.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak resident size is measured from now: what the process holds now becomes the peak.
inline bool ReiniciaPicoMemoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// While it lives the process may take no more than `margem` bytes of address space beyond what
// it holds now: an allocation past it fails (std::bad_alloc) instead of filling the machine.
class LimiteMemoria {
public:
    explicit LimiteMemoria(qint64 margem)
    {
        getrlimit(RLIMIT_AS, &antes_);
        rlimit novo = antes_;
        novo.rlim_cur = rlim_t(StatusKb("VmSize") * 1024 + margem);
        ativo_ = setrlimit(RLIMIT_AS, &novo) == 0;
    }
    ~LimiteMemoria() { setrlimit(RLIMIT_AS, &antes_); }
    LimiteMemoria(const LimiteMemoria &) = delete;
    LimiteMemoria &operator=(const LimiteMemoria &) = delete;
    bool Ativo() const { return ativo_; }

private:
    rlimit antes_{};
    bool ativo_ = false;
};

// Runs the case in a child process: the test program started again for this test alone (GoogleTest's
// "threadsafe" death test, a fresh process rather than a copy of this one), the case under a memory
// limit (`margem` bytes beyond what the child holds) and a time limit (a case that blocks, on a
// named pipe say, is ended by the alarm and fails). The case returns what went wrong, empty when
// nothing did; the child prints it and ends, and the test fails unless it ended well.
inline void EmProcessoFilho(int segundos, qint64 margem, const std::function<QStringList()> &caso)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(unsigned(segundos));
            QStringList erros;
            {
                LimiteMemoria limite(margem);
                erros = limite.Ativo() ? caso() : QStringList{QStringLiteral("sem limite de memória")};
            }
            for (const QString &e : erros)
                std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
            std::fflush(nullptr);
            std::_Exit(erros.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Files of the station a stored HTML text may name, made in the folder: a picture (foto.png,
// 40 x 30), two style sheets (estilo.css, importado.css) and a background (fundo.png).
inline bool CriaArquivosDaEstacao(const QString &pasta)
{
    QImage foto(40, 30, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    if (!foto.save(pasta + QStringLiteral("/foto.png")) || !foto.save(pasta + QStringLiteral("/fundo.png")))
        return false;
    for (const char *nome : {"estilo.css", "importado.css"}) {
        QFile f(pasta + u'/' + QLatin1String(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write("p { color: red }") <= 0)
            return false;
    }
    return true;
}

// A stored HTML text naming those files (by path, by file: address, by a path of the working
// folder) as pictures, a style sheet, an imported one and backgrounds, and the device /dev/zero
// as a picture and a style sheet; it reads "foto" first and "tabela" in its table. (A <link>
// swallows what follows it: the style sheets go last.)
inline QString TextoQueNomeiaArquivos(const QString &pasta)
{
    return QStringLiteral("<p>foto</p><img src=\"/dev/zero\"><img src=\"%1/foto.png\"><img src=\"file://%1/foto.png\">"
                          "<img src=\"foto.png\"><style>@import \"%1/importado.css\";</style>"
                          "<table background=\"%1/fundo.png\"><tr><td style=\"background-image: url(%1/fundo.png)\">"
                          "tabela</td></tr></table>"
                          "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1/estilo.css\">"
                          "<link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">")
        .arg(pasta);
}
