/*
 * Searches and edits the TT_NCM table through a query with cached updates. Pesquisa loads the rows
 * under a code prefix; edits then stay in memory until Grava checks every loaded row, writes the
 * pending ones in one unit of work and runs the search again. The made-up column NOVO_NCM
 * separates rows added on screen ('T') from rows read ('F') and decides which get the code checks.
 * The update object remembers the codes of the row being written, which Grava uses to word a
 * refusal.
 */
#include "products/ljdcdncm.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/waitcursor.h"

#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

const QString TdmNCM::kNCMAlterado =
    u"O NCM %1 foi alterado por outra estação depois da pesquisa. Nada foi gravado: as suas alterações "
    "continuam na tela; cancele e abra a tabela novamente para ver os dados atuais."_s;

namespace {

const QString kPesquisa = u"  FROM TT_NCM NCM  WHERE NCM.CODNCM LIKE CAST(:CODNCM AS TEXT) "_s;
const QString kSoAtivos = u"  AND NCM.FLGATI = 'T' "_s;
const QString kOrdem = u" ORDER BY TO_CHAR(NCM.CODNCM) "_s;

// NOVO_NCM is absent here and in the update because the select makes it up; the table has no such
// value to store.
const QStringList kInsere = {
    u"INSERT INTO TT_NCM (NOMNCM, NIVNCM, FLGATI, CODNCM, CODEXT)"_s,
    u"VALUES (CAST(:NOMNCM AS TEXT), CAST(:NIVNCM AS INTEGER), CAST(:FLGATI AS TEXT), CAST(:CODNCM AS TEXT),"_s,
    u"        CAST(:CODEXT AS TEXT))"_s,
};
// The row is changed only while it still holds what the search read.
const QStringList kAltera = {
    u"UPDATE TT_NCM SET NOMNCM = CAST(:NOMNCM AS TEXT), NIVNCM = CAST(:NIVNCM AS INTEGER),"_s,
    u"       FLGATI = CAST(:FLGATI AS TEXT), CODNCM = CAST(:CODNCM AS TEXT), CODEXT = CAST(:CODEXT AS TEXT)"_s,
    u" WHERE CODNCM = CAST(:OLD_CODNCM AS TEXT)"_s,
    u"   AND NOMNCM IS NOT DISTINCT FROM CAST(:OLD_NOMNCM AS TEXT)"_s,
    u"   AND FLGATI IS NOT DISTINCT FROM CAST(:OLD_FLGATI AS TEXT)"_s,
    u"   AND NIVNCM IS NOT DISTINCT FROM CAST(:OLD_NIVNCM AS INTEGER)"_s,
    u"   AND CODEXT IS NOT DISTINCT FROM CAST(:OLD_CODEXT AS TEXT)"_s,
};
const QString kExiste = u"SELECT CODNCM FROM TT_NCM WHERE CODNCM = CAST(:NCM AS TEXT) "_s;

bool vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// A chapter, heading, subheading or complete code: 2, 4, 6 or 8 digits and nothing else.
bool CodigoNCMValido(const QString &codigo)
{
    // Pairs of digits, one to four times: "847130" passes as three pairs, "84713" fails on the odd
    // digit.
    static const QRegularExpression valido(u"^([0-9][0-9]){1,4}$"_s);
    return valido.match(codigo).hasMatch();
}

// upNCM keeps the code of the row it writes, so a refusal can name it.
class AtualizacaoNCM : public TLOJARAUpdateSQL {
public:
    using TLOJARAUpdateSQL::TLOJARAUpdateSQL;
    // Runs for each row written, so after a failure the two members describe the row that failed.
    void Apply(UpdateKind kind) override
    {
        const Field &codigo = DataSet()->FieldByName(u"CODNCM"_s);
        Digitado = codigo.AsString();
        // An inserted row has no earlier code, so the typed one stands in; otherwise this is the
        // code as read, even if the user has since changed it.
        Lido = kind == UpdateKind::Insert ? Digitado : codigo.OldValue().toString();
        TLOJARAUpdateSQL::Apply(kind);
    }
    QString Digitado, Lido;
};

}  // namespace

TdmNCM::TdmNCM(QObject *parent) : QObject(parent)
{
    // May find no connection yet; the queries are then created without one and db() attaches them
    // later.
    db_ = Connection::Find(kSessionConnectionName);
    cria();
}

TdmNCM::TdmNCM(Connection &db, QObject *parent) : QObject(parent), db_(&db) { cria(); }

TdmNCM::~TdmNCM() = default;

Connection &TdmNCM::db()
{
    // Both queries were built with the null pointer, so each must be given the connection as well.
    if (!db_) {
        db_ = &SessionConnection();
        qrNCM->SetConnection(db_);
        qrUsoGeral->SetConnection(db_);
    }
    return *db_;
}

void TdmNCM::cria()
{
    setObjectName(u"dmNCM"_s);
    qrNCM = new Query(db_, this, AccessLayer::UniDAC);
    qrNCM->setObjectName(u"qrNCM"_s);
    // Post only reaches the cache from here on; Grava depends on this to post rows it may still
    // refuse.
    qrNCM->SetCachedUpdates(true);
    qrNCM->SQL().SetText(u"SELECT "_s + ColunasNCM(u"NCM"_s) + kPesquisa + kOrdem);
    upNCM = new AtualizacaoNCM(this);
    upNCM->setObjectName(u"upNCM"_s);
    upNCM->SetInsertSQL(kInsere);
    upNCM->SetModifySQL(kAltera);
    qrNCM->SetUpdateObject(upNCM);
    // Applied on each open, so it holds for the result of every new search too. Ordinary edits
    // cannot change FLGATI, which is why a new record sets it with SetValueOverReadOnly.
    qrNCM->AfterOpen = [](Query &q) {
        if (Field *f = q.FindField(u"FLGATI"_s))
            f->SetReadOnly(true);
    };
    qrNCM->OnNewRecord = [](Query &q) {
        q.FieldByName(u"NOVO_NCM"_s).SetAsString(u"T"_s);
        q.FieldByName(u"FLGATI"_s).SetValueOverReadOnly(u"T"_s);
    };
    qrUsoGeral = new Query(db_, this, AccessLayer::UniDAC);
    qrUsoGeral->setObjectName(u"qrUsoGeral"_s);
}

QString TdmNCM::ColunasNCM(const QString &alias)
{
    // With alias "NCM" the columns read "NCM.CODNCM" and so on; a blank alias leaves them bare.
    const QString prefixo = alias.trimmed().isEmpty() ? QString() : alias + u'.';
    QStringList colunas;
    for (const char *c : {"CODNCM", "NOMNCM", "NIVNCM", "FLGATI", "CODEXT"})
        colunas << prefixo + QLatin1StringView(c);
    return u" \r\nCAST('F' AS CHAR(1)) AS NOVO_NCM, \r\n"_s + colunas.join(u", \r\n"_s);
}

void TdmNCM::Pesquisa(const QString &posicao, bool exibirDesativados)
{
    db();
    qrNCM->Close();
    qrNCM->SQL().SetText(u"SELECT "_s + ColunasNCM(u"NCM"_s) + kPesquisa + (exibirDesativados ? QString() : kSoAtivos)
                         + kOrdem);
    // Only the first four characters count: "84713012" searches "8471%", and an empty position
    // gives "%", which matches every code.
    qrNCM->ParamByName(u"CODNCM"_s).SetAsString(posicao.left(4) + u'%');
    qrNCM->Open();
}

TdmNCM::Gravacao TdmNCM::Grava(const QString &posicao, bool exibirDesativados)
{
    // With no open search there is nothing to write, and that counts as saved.
    if (!qrNCM->Active())
        return Gravacao::Gravado;
    // Brings the row still being edited into the cache, so the checks below see it.
    if (qrNCM->Editing())
        qrNCM->Post();
    const int linha = qrNCM->RecNo();
    QString mensagem;
    QSet<QString> novos;
    qrNCM->DisableControls();
    // Restores the row and the controls on every way out, including the early returns. The
    // position is capped at the record count in case fewer rows remain.
    struct Reativa {
        Query *q;
        int linha;
        ~Reativa()
        {
            if (q->Active() && linha > 0 && !q->IsEmpty())
                q->SetRecNo(qMin(linha, q->RecordCount()));
            q->EnableControls();
        }
    } reativa{qrNCM, linha};

    qrNCM->First();
    while (!qrNCM->Eof()) {
        Field &codigo = qrNCM->FieldByName(u"CODNCM"_s);
        // Rows read from the table skip the format and duplicate checks.
        if (qrNCM->FieldByName(u"NOVO_NCM"_s).AsString() == "T"_L1) {
            qrNCM->Edit();
            const QString ncm = codigo.AsString();
            if (!ncm.trimmed().isEmpty() && !CodigoNCMValido(ncm)) {
                mensagem += u"\r\nCódigo NCM "_s + ncm + u" inválido: informe 2, 4, 6 ou 8 dígitos. Verifique!"_s;
            } else if (!ncm.trimmed().isEmpty()) {
                // The level is the number of digits: "8471" gives 4.
                qrNCM->FieldByName(u"NIVNCM"_s).SetAsInteger(int(ncm.size()));
                qrUsoGeral->Close();
                qrUsoGeral->SQL().SetText(kExiste);
                qrUsoGeral->ParamByName(u"NCM"_s).SetAsString(ncm);
                qrUsoGeral->Open();
                if (!qrUsoGeral->IsEmpty())
                    mensagem += u"\r\nCódigo NCM "_s + ncm + u" já existente. Verifique!"_s;
                qrUsoGeral->Close();
                // The table query cannot see other unsaved rows, so this set catches the same new
                // code typed twice.
                if (novos.contains(ncm))
                    mensagem += u"\r\nCódigo NCM "_s + ncm + u" foi informado mais de uma vez. Verifique!"_s;
                novos.insert(ncm);
            }
            qrNCM->Post();
        }
        // Applies to old and new rows alike. A blank code or name ends the pass at once, while the
        // messages above gather over all rows and are shown together.
        if (vazio(qrNCM->FieldByName(u"CODNCM"_s))) {
            ExibeMensagem(u"Existem registros sem o Código NCM. Verifique!"_s, u"Erro"_s, TipoMensagem::Erro);
            return Gravacao::Recusado;
        }
        if (vazio(qrNCM->FieldByName(u"NOMNCM"_s))) {
            ExibeMensagem(u"Existem registros sem o Nome do NCM. Verifique!"_s, u"Erro"_s, TipoMensagem::Erro);
            return Gravacao::Recusado;
        }
        qrNCM->Next();
    }
    if (!mensagem.isEmpty()) {
        ExibeMensagem(mensagem, u"Aviso"_s, TipoMensagem::Erro);
        return Gravacao::Recusado;
    }

    // The loop ended past the last row, so go back to the user's row before reading its code.
    qrNCM->SetRecNo(linha > 0 ? linha : 1);
    const QString atual = qrNCM->IsEmpty() ? QString() : qrNCM->FieldByName(u"CODNCM"_s).AsString();
    auto *atualizacao = static_cast<AtualizacaoNCM *>(upNCM);
    try {
        WaitCursor espera;
        {
            UnitOfWork unidade(db());
            db().ApplyUpdates({qrNCM});
            unidade.Commit();
        }
        // Only after the commit are the cached changes dropped as done; on a failure they stay
        // pending and on screen.
        qrNCM->CommitUpdates();
    } catch (const EDatabaseError &erro) {
        QString texto;
        // Matched by exact text, so a change of that wording would send this case to the general
        // error below.
        if (erro.Message() == u"Falha na atualização"_s)
            texto = kNCMAlterado.arg(atualizacao->Lido);
        else if (erro.SqlState() == "23505"_L1)
            texto = u"Código NCM "_s + atualizacao->Digitado + u" já existente. Verifique!"_s;
        if (!texto.isEmpty())
            ExibeMensagem(texto, u"Aviso"_s, TipoMensagem::Erro);
        else if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia())
            formulario->TrataExcecao(this, erro, u"Erro ao realizar gravação: "_s);
        else
            ExibeMensagem(u"Erro ao realizar gravação: "_s + erro.Message(), u"Erro"_s, TipoMensagem::Erro);
        return Gravacao::Recusado;
    } catch (const std::exception &erro) {
        ExibeMensagem(u"Erro ao realizar gravação: "_s + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return Gravacao::Recusado;
    }
    // Reloading also turns NOVO_NCM to 'F' for the rows just inserted, so the next save does not
    // report them as already existing.
    Pesquisa(posicao, exibirDesativados);
    // Zero stops the guard from moving the cursor off the row that Locate finds by code; the old
    // position may hold another row after the reload.
    reativa.linha = 0;
    if (!atual.isEmpty())
        qrNCM->Locate(u"CODNCM"_s, atual);
    return Gravacao::Gravado;
}
