/*
 * Copies a file into the public folder under a free name, either as it is or packed into an
 * archive. Salva checks its input, finds the public folder, creates the folders level by level
 * while building Destino, picks the name, makes a temporary copy and then writes the target from
 * that copy. Destino stays relative to the public folder throughout, and joinPath gives the full
 * path wherever the disk is touched. Each failure raises an Exception, which ends the sequence at
 * that step.
 */
#include "foundation/ljusalar.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ucompact.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/field.h"
#include "platform/exception.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kArchiveExtension = QStringLiteral(".cpt");

QString joinPath(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

bool ensureFolder(const QString &path, bool withParents)
{
    // An existing folder counts as success; it is tested first because QDir::mkdir returns false
    // for one.
    if (QFileInfo(path).isDir())
        return true;
    return withParents ? QDir().mkpath(path) : QDir().mkdir(path);
}

// The relative path with the number put between the file name and its (last) extension.
QString numbered(const QString &relative, int number)
{
    // The dot is sought in the file name alone, so a dot in a folder name does no harm. For
    // "Notas/a.tar.gz" and 1, the folder is "Notas/", the last dot of the name is at 5, and the
    // result is "Notas/a.tar1.gz". Without a slash the folder is empty.
    const int slash = int(relative.lastIndexOf(QLatin1Char('/')));
    const QString folder = relative.left(slash + 1);
    const QString name = relative.mid(slash + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    return folder + base + QString::number(number) + extension;
}

// The first of relative, relative numbered 1, 2, ... that does not exist in the folder.
QString freeName(const QString &folder, const QString &relative)
{
    QString candidate = relative;
    // Each try numbers the original name, not the previous candidate, giving 1, 2, 3 rather than
    // 1, 12, 123.
    for (int n = 1; QFileInfo::exists(joinPath(folder, candidate)); ++n)
        candidate = numbered(relative, n);
    return candidate;
}

bool sameFile(const QString &a, const QString &b)
{
    // The canonical path resolves links and is empty for a file that does not exist; without the
    // empty test two missing files would count as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

TljSalvaArqServidor::TljSalvaArqServidor(QCoreApplication *Aplicacao, Connection *Sessao,
                                         const QString &Subpasta, const QString &Arquivo,
                                         bool Compacta, bool PorData)
    : Subpasta(Subpasta), Arquivo(Arquivo), Compacta(Compacta), PorData(PorData),
      Aplicacao(Aplicacao), Sessao(Sessao)
{
    Compactador = new TCompactFile();
    Compactador->setObjectName(QStringLiteral("Compact")
                               + QString::number(QRandomGenerator::global()->bounded(9999)));
    Compactador->SetMostreProgresso(false);
}

TljSalvaArqServidor::~TljSalvaArqServidor() { delete Compactador; }

void TljSalvaArqServidor::Salva(bool CaminhoCompleto, const QString & /*naoUsado*/,
                                QString &resultado)
{
    // These checks come before any folder is created or file copied, so bad input leaves the disk
    // unchanged.
    if (!Aplicacao)
        throw Exception(QStringLiteral("Informe um objeto Application."));
    if (!Sessao)
        throw Exception(QStringLiteral("Informe um objeto Session."));
    if (Arquivo.isEmpty())
        throw Exception(QStringLiteral("Informe um arquivo para a copia."));
    if (!QFileInfo(Arquivo).isFile())
        throw Exception(QStringLiteral("Arquivo inexistente. Arquivo: ") + kCrLf + Arquivo);

    // The folder read from the database stays in the member, so later calls on this object do not
    // query again.
    if (CaminhoPublico.isEmpty())
        CaminhoPublico = ReadPublicFolder(*Sessao);
    if (CaminhoPublico.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe um caminho público em TT_CFG.PATH_ARQUIVOS."));
    // One trailing separator is dropped because joinPath adds its own.
    if (CaminhoPublico.endsWith(QLatin1Char('/')) || CaminhoPublico.endsWith(QLatin1Char('\\')))
        CaminhoPublico.chop(1);
    const QString publico = CaminhoPublico;

    if (!ensureFolder(publico, true))
        throw Exception(QStringLiteral("Erro ao criar o diretório público para os Arquivos. "
                                       "Caminho Atual: ")
                        + kCrLf + publico);
    Destino.clear();
    if (!Subpasta.trimmed().isEmpty()) {
        Destino = Subpasta;
        // Parents are not created here: a Subpasta of "a/b" fails unless "a" already exists in the
        // public folder.
        if (!ensureFolder(joinPath(publico, Destino), false))
            throw Exception(QStringLiteral("Erro ao criar o diretório público \"") + Subpasta
                            + QStringLiteral("\" para os Arquivos. Caminho Atual: ") + kCrLf
                            + Destino);
    }
    if (PorData) {
        // The date is taken once, so year, month and day agree even if midnight passes meanwhile.
        // Month 3 and day 5 become "03" and "05".
        const QDate hoje = Hoje.isNull() ? QDate::currentDate() : Hoje;
        Destino = joinPath(Destino, QStringLiteral("%1").arg(hoje.year(), 4, 10, QLatin1Char('0')));
        if (!ensureFolder(joinPath(publico, Destino), false))
            throw Exception(QStringLiteral("Erro ao criar o diretório público de ano para os "
                                           "Arquivos. Caminho Atual: ")
                            + kCrLf + Destino);
        Destino += QStringLiteral("/%1").arg(hoje.month(), 2, 10, QLatin1Char('0'));
        if (!ensureFolder(joinPath(publico, Destino), false))
            throw Exception(QStringLiteral("Erro ao criar o diretório público de mes para os "
                                           "Arquivos. Caminho Atual: ")
                            + kCrLf + Destino);
        Destino += QStringLiteral("/%1").arg(hoje.day(), 2, 10, QLatin1Char('0'));
        if (!ensureFolder(joinPath(publico, Destino), false))
            throw Exception(QStringLiteral("Erro ao criar o diretório público de dia para os "
                                           "Arquivos. Caminho Atual: ")
                            + kCrLf + joinPath(publico, Destino));
    }
    Destino = joinPath(Destino, QFileInfo(Arquivo).fileName());
    Destino = freeName(publico, Destino);   // the plain name, in both modes

    if (Compacta) {
        // Numbered again when the archive's name is taken: nameN.ext.cpt.
        const QString plain = Destino;
        QString candidate = plain;
        // The loop tests the name with ".cpt" and numbers the plain name. If "Relatorio.pdf.cpt"
        // exists, the candidate becomes "Relatorio1.pdf" and the archive "Relatorio1.pdf.cpt".
        for (int n = 1; QFileInfo::exists(joinPath(publico, candidate + kArchiveExtension)); ++n)
            candidate = numbered(plain, n);
        Destino = candidate + kArchiveExtension;
    }

    // The temporary copy carries the stored name (without ".cpt"): an archive keeps it.
    QString copyName = QFileInfo(Destino).fileName();
    if (Compacta)
        copyName.chop(kArchiveExtension.size());
    // The member hides the function of the same name, so the leading :: is needed to call the
    // function.
    const QString temporaria = PastaTemporaria.isEmpty() ? ::PastaTemporaria() : PastaTemporaria;
    const QString copia = joinPath(temporaria, copyName);
    // When the source already is the temporary file, this step must be skipped: the remove below
    // would delete the source itself.
    if (!sameFile(Arquivo, copia)) {
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copia);
        if (!QFile::copy(Arquivo, copia))
            throw Exception(QStringLiteral("Erro ao copiar o arquivo \"") + Arquivo
                            + QStringLiteral("\" para o diretório temporário. Caminho Atual: ")
                            + kCrLf + copia);
    }

    const QString alvo = joinPath(publico, Destino);
    if (Compacta) {
        QString falha;
        // The compactor reports trouble through this callback; a non-empty message marks a
        // failure, and the last one received is kept.
        Compactador->OnFileInfo = [&falha](QObject *, const QString &, const QString &msg) {
            if (!msg.isEmpty())
                falha = msg;
        };
        Compactador->SetFiles({copia});
        Compactador->Compacta(alvo);
        // The callback refers to the local falha, so it is detached before that variable goes out
        // of scope.
        Compactador->OnFileInfo = nullptr;
        if (!falha.isEmpty()) {
            // Removes whatever was written to the target, so a failed archive does not stay in the
            // store or occupy the name.
            QFile::remove(alvo);
            throw Exception(QStringLiteral("Erro ao compactar o arquivo \"") + copia
                            + QStringLiteral("\" para o diretório público. Caminho Atual: ")
                            + kCrLf + alvo + kCrLf + falha);
        }
    } else if (!QFile::copy(copia, alvo)) {
        // QFile::copy refuses an existing target, so a name taken since freeName looked raises
        // here instead of replacing the file.
        throw Exception(QStringLiteral("Erro ao copiar o arquivo \"") + copia
                        + QStringLiteral("\" para o diretório público. Caminho Atual: ") + kCrLf
                        + alvo);
    }
    // Set only after the target is written; when an exception is raised, the caller's string keeps
    // its old value.
    resultado = CaminhoCompleto ? alvo : Destino;
}

QString ReadPublicFolder(Connection &database)
{
    Query query(&database);
    query.SQL().Add(QStringLiteral("SELECT LTRIM(RTRIM(PATH_ARQUIVOS)) as PATH from TT_CFG "));
    query.Open();
    // Without a configuration row the path is empty, which Salva turns into its request for a
    // public path.
    const QString path = query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("PATH")).AsString();
    query.Close();
    return path;
}
