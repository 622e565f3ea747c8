// TljSalvaArqServidor: keeps a copy of a file in the public file store (the folder named by
// TT_CFG.PATH_ARQUIVOS), optionally below a sub folder and dated folders (year, month, day)
// and optionally packed into an archive (TCompactFile). An existing file is never replaced:
// a colliding name gets a number ("Relatorio.pdf" -> "Relatorio1.pdf", "Relatorio2.pdf"...).
#pragma once
#include <QCoreApplication>
#include <QDate>
#include <QString>

class QCoreApplication;
class Connection;
class TCompactFile;

class TljSalvaArqServidor {
public:
    TljSalvaArqServidor(QCoreApplication *Aplicacao, Connection *Sessao, const QString &Subpasta,
                        const QString &Arquivo, bool Compacta, bool PorData);
    ~TljSalvaArqServidor();
    TljSalvaArqServidor(const TljSalvaArqServidor &) = delete;
    TljSalvaArqServidor &operator=(const TljSalvaArqServidor &) = delete;

    // Stores the file and puts into resultado the stored file's full path (CaminhoCompleto)
    // or its path relative to the public folder. Every failure raises an Exception with its
    // message; nothing is reported as stored unless it was.
    void Salva(bool CaminhoCompleto, const QString &naoUsado, QString &resultado);

    QString Subpasta;              // sub folder below the public folder (may be empty)
    bool RenomeiaExistente = true; // a colliding name gets a number
    QString Arquivo;               // full path of the source file
    QString CaminhoPublico;        // the public folder; read from TT_CFG when empty
    QString Destino;               // path relative to the public folder, built by Salva
    bool Compacta = false;         // store an archive instead of a copy
    bool PorData = false;          // add the folders year, month and day of today
    QCoreApplication *Aplicacao = nullptr;
    Connection *Sessao = nullptr;  // the session's shared database (SharedDatabase())
    TCompactFile *Compactador = nullptr;

    // The day of the dated folders; a null date means the local clock's today.
    QDate Hoje;
    // The folder of the temporary copy; empty means the user's temporary folder.
    QString PastaTemporaria;
};

// The public folder of the file store: TT_CFG.PATH_ARQUIVOS trimmed on both sides, read on
// the given database (empty when the configuration row has none).
QString ReadPublicFolder(Connection &database);
