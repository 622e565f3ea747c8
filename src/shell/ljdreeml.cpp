/*
 * Serves the e-mail queue dialog with the partner's known addresses, an in-memory recipient list,
 * the sender's address, sequence values and pending attachment rows. The constructor builds the
 * queries without a connection; AbreConsultas binds them through LigaBanco, loads one partner and
 * starts a new recipient list. ProximaSequencia and EmailRemetente reopen their own query at each
 * call and rely on that earlier binding. Blank recipients are refused when posted, except the row
 * IncluiLinha adds on purpose.
 */
#include "shell/ljdreeml.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// UNION ALL keeps duplicates, so an address recorded in two of the tables is listed twice.
const QString kSqlEmails = uR"(SELECT E_MCON AS E_MAIL FROM TT_CLI
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MCON IS NOT NULL
UNION ALL
SELECT E_MAIL FROM TT_CON
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MAIL IS NOT NULL
UNION ALL
SELECT E_MAIL FROM TT_SPC
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MAIL IS NOT NULL)"_s;

// The first column fixes the order: 0 puts the TT_CLI address first, contacts follow by NUMCON,
// and 999 places TT_SPC after contacts numbered below it.
const QString kSqlEmailCli = uR"(SELECT 0 AS ORDEM, E_MCON AS E_MAIL FROM TT_CLI
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MCON IS NOT NULL
UNION ALL
SELECT NUMCON, E_MAIL FROM TT_CON
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MAIL IS NOT NULL
UNION ALL
SELECT 999, E_MAIL FROM TT_SPC
 WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND E_MAIL IS NOT NULL
ORDER BY 1)"_s;

const QString kSqlUsuario = u"SELECT E_MAIL FROM TT_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU"_s;

// The false condition returns no rows; the query only supplies the columns that new attachments
// are cached in.
const QString kSqlAnexos = u"SELECT CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI FROM TT_ANX WHERE 1 = 0"_s;

const QString kInsereAnexo = u"INSERT INTO TT_ANX (CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI) "
                             "VALUES (:CODFIL, :SEQUEN, :NOMANX, :ANEXO, :SEQMAI)"_s;

const QString kSqlCfg = u"SELECT PATH_ARQUIVOS FROM TT_CFG"_s;

Query *consulta(QObject *owner, const QString &nome, const QString &sql)
{
    auto *q = new Query(nullptr, owner);
    q->setObjectName(nome);
    // qr_RelEmail and qrDin_SeqMail arrive without text: the first has its field defined by hand,
    // the second gets its statement at each use.
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

bool enderecoVazio(const Query &q) { return q.FieldByName(u"E_MAIL"_s).AsString().trimmed().isEmpty(); }

} // namespace

TdmRelacaoEmails::TdmRelacaoEmails(QObject *owner) : QObject(owner)
{
    setObjectName(u"dmRelacaoEmails"_s);
    qr_Emails = consulta(this, u"qr_Emails"_s, kSqlEmails);
    qr_EmailCli = consulta(this, u"qr_EmailCli"_s, kSqlEmailCli);
    qr_RelEmail = consulta(this, u"qr_RelEmail"_s, QString());
    qr_RelEmail->AddFieldDef(u"E_MAIL"_s, FieldType::String, 254);
    qr_RelEmail->SetCachedUpdates(true);
    // Cancelling first drops the blank row, then EAbort stops the Post. An address made only of
    // blanks counts as empty.
    qr_RelEmail->BeforePost = [this](Query &q) {
        if (!permiteLinhaVazia_ && enderecoVazio(q)) {
            q.Cancel();
            throw EAbort();
        }
    };
    qrUsuario = consulta(this, u"qrUsuario"_s, kSqlUsuario);
    qrDin_SeqMail = consulta(this, u"qrDin_SeqMail"_s, QString());
    qrAnexos = consulta(this, u"qrAnexos"_s, kSqlAnexos);
    qrAnexos->SetCachedUpdates(true);
    upAnexos = new TLOJARAUpdateSQL(this);
    upAnexos->setObjectName(u"upAnexos"_s);
    upAnexos->SetInsertSQL({kInsereAnexo});
    qrAnexos->SetUpdateObject(upAnexos);
    qr_cfg = consulta(this, u"qr_cfg"_s, kSqlCfg);
}

TdmRelacaoEmails::~TdmRelacaoEmails() = default;

void TdmRelacaoEmails::LigaBanco()
{
    // Created at start-up before the login: the shared database is taken when first used.
    Connection *banco = &SharedDatabase();
    // qr_RelEmail is left out because it has no statement to run.
    for (Query *q : {qr_Emails, qr_EmailCli, qrUsuario, qrDin_SeqMail, qrAnexos, qr_cfg})
        if (q->GetConnection() != banco)
            q->SetConnection(banco);
}

void TdmRelacaoEmails::AbreConsultas(const QString &filcli, const QString &codcli)
{
    LigaBanco();
    for (Query *q : {qr_Emails, qr_EmailCli}) {
        // The query is closed before its parameters change, so that Open reads the new partner's
        // rows.
        q->Close();
        q->ParamByName(u"FILCLI"_s).SetAsString(filcli);
        q->ParamByName(u"CODCLI"_s).SetAsString(codcli);
        q->Open();
    }
    qr_RelEmail->CreateDataSet();
}

void TdmRelacaoEmails::IncluiLinha()
{
    // The row under edit is settled first: posted when filled, cancelled when blank.
    PostaDestinatario();
    qr_RelEmail->Append();
    // The flag lets this one blank row past BeforePost. It is lowered on the failure path too, or
    // later blank rows would also be accepted.
    permiteLinhaVazia_ = true;
    try {
        qr_RelEmail->Post();
    } catch (...) {
        permiteLinhaVazia_ = false;
        throw;
    }
    permiteLinhaVazia_ = false;
}

void TdmRelacaoEmails::PostaDestinatario()
{
    const DataSetState estado = qr_RelEmail->State();
    if (estado != DataSetState::Edit && estado != DataSetState::Insert)
        return;
    // Cancelling here keeps a blank row away from Post, where BeforePost would raise EAbort.
    if (enderecoVazio(*qr_RelEmail))
        qr_RelEmail->Cancel();
    else
        qr_RelEmail->Post();
}

QStringList TdmRelacaoEmails::Destinatarios()
{
    QStringList lista;
    if (!qr_RelEmail->Active())
        return lista;
    // Rows are read by position, and the blank ones left by IncluiLinha are skipped. A recipient
    // still being edited is not posted here.
    for (int i = 0; i < qr_RelEmail->RecordCount(); ++i) {
        const QString endereco = qr_RelEmail->ValueAt(i, qr_RelEmail->FieldByName(u"E_MAIL"_s).Index()).toString().trimmed();
        if (!endereco.isEmpty())
            lista << endereco;
    }
    return lista;
}

QString TdmRelacaoEmails::ProximaSequencia()
{
    qrDin_SeqMail->Close();
    qrDin_SeqMail->SQL().SetText(SQLProximoValorSequencia(u"sqmai"_s));
    qrDin_SeqMail->Open();
    const QString valor = qrDin_SeqMail->FieldByName(u"SEQUEN"_s).AsString().trimmed();
    qrDin_SeqMail->Close();
    // A value of "457" comes back as seven blanks followed by 457.
    return PreencheEsquerda(valor, u' ', 10);
}

QString TdmRelacaoEmails::EmailRemetente()
{
    qrUsuario->Close();
    qrUsuario->ParamByName(u"FILUSU"_s).SetAsString(UsuarioFilial);
    qrUsuario->ParamByName(u"CODUSU"_s).SetAsString(UsuarioCodigo);
    qrUsuario->Open();
    const QString email = qrUsuario->IsEmpty() ? QString() : qrUsuario->FieldByName(u"E_MAIL"_s).AsString().trimmed();
    qrUsuario->Close();
    return email;
}

void TdmRelacaoEmails::FechaConsultas()
{
    for (Query *q : {qr_Emails, qr_EmailCli, qr_RelEmail, qrUsuario, qrDin_SeqMail, qr_cfg})
        q->Close();
    // Attachment rows still waiting in the cache are discarded before closing.
    if (qrAnexos->Active()) {
        qrAnexos->CancelUpdates();
        qrAnexos->Close();
    }
}
