// TCompactFile: packs files into one archive of the program's own format (".cpt").
//
// Archive: header 4E 44 44 FF 00 00, then per packed file an entry header (51 + L bytes,
// little-endian: magic FF AA 46 4C, two zero words, 119, method, stored size, source size,
// DOS date-time, file count, CRC-32, L, the stored name and a zero byte, 11, "5830172946\0",
// 4, "002\0", a zero word) followed by the entry's data. Method 1 is the order-2 predictor:
// per group of eight input bytes a flag byte (bit k set: byte k of the group was predicted by
// the table) and the group's unpredicted bytes. No directory or trailer follows the entries.
#pragma once
#include "platform/exception.h"

#include <QDialog>
#include <QObject>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QProgressBar;

// An input/output failure while writing an archive.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
};

class TCompactFile : public QObject {
    Q_OBJECT
public:
    using TFileInfo =
        std::function<void(QObject *Sender, const QString &NomeArquivo, const QString &MsgErro)>;
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TCompactFile(QObject *owner = nullptr);
    ~TCompactFile() override;

    // Full paths of the files to pack, in order.
    QStringList &Files() { return files_; }
    void SetFiles(const QStringList &files) { files_ = files; }
    // Renames "source base name=stored base name" (base name: file name without extension).
    QStringList &FilesNovoNome() { return filesNovoNome_; }
    void SetFilesNovoNome(const QStringList &renames) { filesNovoNome_ = renames; }
    // Kept for callers that set them; the writer does not use them.
    QStringList &FilesExtractOrigem() { return filesExtractOrigem_; }
    void SetFilesExtractOrigem(const QStringList &list) { filesExtractOrigem_ = list; }
    QStringList &FilesExtractDestino() { return filesExtractDestino_; }
    void SetFilesExtractDestino(const QStringList &list) { filesExtractDestino_ = list; }
    bool CriarAquivoTMP() const { return criarAquivoTMP_; }
    void SetCriarAquivoTMP(bool on) { criarAquivoTMP_ = on; }
    // Shows the "Processando..." progress window while packing.
    bool MostreProgresso() const { return mostreProgresso_; }
    void SetMostreProgresso(bool on) { mostreProgresso_ = on; }

    // Called once per file before it is packed; MsgErro holds why a file was left out.
    TFileInfo OnFileInfo;
    TNotifyEvent OnInicio;
    // Called after the last file, also when the writing fails.
    TNotifyEvent OnFim;

    // Writes the archive of Files (method 1) to the file, creating or replacing it. A file
    // that cannot be read is reported through OnFileInfo and left out. Raises EInOutError
    // when the archive cannot be created or written.
    void Compacta(const QString &arquivo);

    // The name an entry is stored under: the renamed base name with the file's extension and
    // no folders when the base name has a rename, else the path as given; from a name with a
    // colon, everything up to and including the character after the first colon is removed.
    static QString StoredName(const QString &path, const QStringList &renames);

    // The progress window while Compacta runs (null otherwise).
    QDialog *ProgressWindow() const { return progress_; }

private:
    void packFiles(const QString &arquivo);
    void advanceProgress();
    void closeProgress();

    QStringList files_;
    QStringList filesNovoNome_;
    QStringList filesExtractOrigem_;
    QStringList filesExtractDestino_;
    bool criarAquivoTMP_ = true;
    bool mostreProgresso_ = true;
    QDialog *progress_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
};
