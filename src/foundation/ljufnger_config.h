// The installation's configuration rows: TT_CFG (one row), TT_IDF (the identification row of
// the database), TD_FIL (one row per branch) and TT_FUN (the optional features switched on).
// Every helper runs its statements on the session's shared database with a query of its own.
#pragma once
#include <QString>

// True when the system must not be used now: TT_IDF.MANUT is 'T' (after a warning), or the
// check could not be made (after an error message). Never raises.
bool SistemaEmManutencao();

// TT_IDF.RELEASE, or 0 when the shared database is not open.
int ReleaseBase();
// "base " followed by ReleaseBase.
QString TextoReleaseBase();

// True when the feature row exists; the name is compared trimmed and padded to ten
// characters by the database.
bool ExisteFuncionalidade(const QString &nome);

// TD_FIL.DIGITACAO_ATACADO of the branch as a flag ('T' is true).
bool FilialDigitacaoAtacado(const QString &codfil);

// The report template folder: TT_CFG.RBPATH as stored, or the program folder when it is
// empty or cannot be read. Never raises.
QString DiretorioRelatorios();

// The template folder of one report family. A non-blank explicit path comes back unchanged;
// otherwise the report folder joined with the part of the setting after its first "=" and
// ended with a separator. The separator is the one the report folder uses ("\" for a folder
// stored the Windows way, "/" for a local one).
QString CaminhoRelatorio(const QString &configuracao, const QString &caminhoExplicito);
// The same on a given report folder.
QString ReportFolderPath(const QString &base, const QString &configuracao, const QString &caminhoExplicito);

// True when the session's shared database exists and is connected.
bool SessaoBDEDisponivel();
