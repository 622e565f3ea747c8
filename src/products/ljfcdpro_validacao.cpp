// The checks before a product save: one walk over the product row, its taxes, its grade items
// and every list held in dmProduto. Messages are collected (errors, warnings and the supplier
// tax errors, which end the errors), a number of values are corrected in the caches on the way,
// and the tab of the first problem comes to the front.
#include "products/ljfcdpro.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;


namespace {

// Goes in front of each message, so a list that is not empty starts with it, and an empty list
// means that nothing was reported.
const QString kSeparador = u"\n\r"_s;

// The captions below are compared with the tab texts after both lose their "&", so the accelerator
// may differ but the rest of the text must match the form letter for letter. A caption that
// matches no tab is then tried as a control's name.
const QString kProduto = u"&Produto"_s;
const QString kComplementos = u"C&omplementos"_s;
const QString kCaracteristicas = u"&Características"_s;
const QString kImpostos = u"&Impostos"_s;
const QString kFederais = u"&Federais"_s;
const QString kEstaduais = u"&Estaduais"_s;
const QString kGrade = u"&Grade"_s;
const QString kItens = u"&Itens"_s;
const QString kKit = u"Kit-&0"_s;

Field &F(Query *q, const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString S(Query *q, const char *nome) { return F(q, nome).AsString(); }
// Null and blank text count as the same here. Checks that must let a blank text pass, or that
// concern numbers, test IsNull directly instead.
bool Vazio(Query *q, const char *nome) { return F(q, nome).IsNull() || S(q, nome).trimmed().isEmpty(); }

// A control's text read as a decimal number; an empty or invalid text reads as 0.
double Numero(QString texto)
{
    bool ok = false;
    // The text is a copy, so taking the percent sign out leaves the control alone. Since
    // unreadable text also gives 0, a caller that must tell "empty" from "zero" has to look at the
    // text itself, as foraDaFaixa does.
    const double n = Field::ReadNumber(texto.remove(u'%'), &ok).toDouble();
    return ok ? n : 0;
}

// Walks every row of a dataset with its controls disabled, the row it stood on kept.
template <typename Fn>
void Percorre(Query *q, Fn &&fn)
{
    // A closed dataset is walked as if it had no rows, so the callers need no test of their own
    // unless they touch the fields outside the walk.
    if (!q->Active())
        return;
    const int linha = q->RecNo();
    q->DisableControls();
    // The guard runs on every way out, including an early stop. The row number is clamped because
    // the walk may leave fewer rows than it found: standing on row 5 with 3 rows left goes back to
    // row 3. An empty dataset gets no row number at all. Controls come back last, so the screen
    // does not follow the walk.
    const auto fim = qScopeGuard([&] {
        if (q->RecordCount() > 0)
            q->SetRecNo(std::clamp(linha, 1, q->RecordCount()));
        q->EnableControls();
    });
    q->First();
    while (!q->Eof()) {
        // The callback answers whether to go on: true moves to the next row, false ends the walk
        // on the current one, before the guard returns to the starting row.
        if (!fn())
            break;
        q->Next();
    }
}

// Starts an edit only when none is open, so several corrections to one row share a single edit. On
// a walked row it is paired with Grava before the walk moves on; the product row is edited here
// but not posted, its corrections stay pending for the save.
void Edita(Query *q)
{
    if (!q->Editing())
        q->Edit();
}
void Grava(Query *q)
{
    if (q->Editing())
        q->Post();
}

} // namespace

// Returns false in one case only: the user declines to save a product without grade items. Found
// errors do not change the result, so the caller must also look at v.Erros. The sections run in a
// fixed order because the later ones read values that the earlier ones corrected.
bool TfrmProduto::ValidaProduto(Validacao &v)
{
    TdmProduto &d = Dados();
    Query *pro = d.Produto;
    // Everything from an earlier run is dropped first. The erro helper decides by v.Erros being
    // empty whether a message is the first one, so old messages would keep the new place from
    // being recorded.
    v = {};

    // --- helpers over the screen's controls
    const auto combo = [this](const char *nome) { return findChild<QComboBox *>(QString::fromLatin1(nome)); };
    // no selection: a combo without a current item, an edit without text, a check box whose
    // field is null
    const auto semSelecao = [this](const char *nome) {
        // A control that does not exist, or is of none of the three kinds, falls through to false,
        // which means "has a selection". The mandatory checks built on this therefore stay silent
        // for controls absent from the form.
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(nome));
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentIndex() < 0;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text().trimmed().isEmpty();
        if (auto *k = qobject_cast<DBCheckBox *>(w))
            return k->GetField() && k->GetField()->IsNull();
        return false;
    };
    // Gives the code behind the chosen item, not its caption: the item's data when it has some,
    // the shown text otherwise. Without a selection the result is an empty string, which equals
    // none of the codes compared below.
    const auto codigo = [&](const char *nome) {
        QComboBox *c = combo(nome);
        if (!c || c->currentIndex() < 0)
            return QString();
        const QVariant dado = c->currentData();
        return (dado.isValid() ? dado.toString() : c->currentText()).trimmed();
    };
    const auto texto = [this](const char *nome) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(nome));
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        return QString();
    };
    // A missing check box counts as unchecked, so the rules that depend on it do not apply.
    const auto marcado = [this](const char *nome) {
        auto *c = findChild<QCheckBox *>(QString::fromLatin1(nome));
        return c && c->isChecked();
    };
    // Brings the tab path to the front: captions of nested tab widgets, then a control's name.
    const auto mostra = [this, &v](const QStringList &caminho, const QString &campo) {
        v.Aba = caminho;
        v.Campo = campo;
        mostraCaminho(caminho);
    };
    // The first error (or one that always counts) names where it is: its tabs come to the front
    // at once, a grid's row (by its values) after the message (the walks put their rows back).
    const auto erro = [&](const QString &msg, const QStringList &aba = {}, const QString &campo = {},
                          bool sempre = false, const QVariantMap &linha = {}) {
        // The place is recorded before the message is added, since the test looks at the list as
        // it was. Messages without a path are listed but move nothing. With sempre set, a later
        // error takes the place over from the first, and v.Linha is replaced along with it, by an
        // empty map when no row is given.
        if (!aba.isEmpty() && (sempre || v.Erros.isEmpty())) {
            mostra(aba, campo);
            v.Linha = linha;
        }
        v.Erros += kSeparador + msg;
    };
    // the grade item a row belongs to
    const auto item = [](Query *q, QVariantMap linha = {}) {
        // The extra values passed in are kept and the two grade keys are added, so the map can
        // identify both the grade item and the row of a dependent list.
        linha.insert(u"CODCOR"_s, F(q, "CODCOR").Value());
        linha.insert(u"CODTAM"_s, F(q, "CODTAM").Value());
        return linha;
    };
    const auto obrigatorio = [&](const QString &config, const QString &rotulo, const QString &item,
                                 const QStringList &aba = {}) {
        // The setting decides the weight: "T" makes an error that blocks, "D" a warning, and
        // anything else, such as a blank setting, reports nothing. A null item, as QString()
        // gives, selects the wording for the whole product, while any other string is named as the
        // grade item.
        if (config == u"T"_s) {
            const QString m = item.isNull() ? QString(u"Preencha "_s + rotulo + u" do Produto."_s)
                                            : QString(u"Preencha "_s + rotulo + u" do item de grade "_s + item);
            erro(m, aba);
        } else if (config == u"D"_s) {
            const QString m = item.isNull() ? QString(u"O campo "_s + rotulo + u" não foi preenchido."_s)
                                            : QString(u"O campo "_s + rotulo + u" não foi preenchido no item de grade "_s + item);
            v.Avisos += kSeparador + m;
        }
    };
    // The settings are read again on each validation, so a change made since the form was opened
    // counts in this save.
    if (!d.CFG->Active())
        d.CFG->Open();
    else
        d.CFG->Refresh();
    // Without a settings row each setting reads as an empty string. Tests for "T" then fail, and
    // obrigatorio reports nothing.
    const auto cfg = [&](const char *nome) { return d.CFG->IsEmpty() ? QString() : S(d.CFG, nome).trimmed(); };
    // Taken before the corrections below call Edita on the product, and used to choose between
    // refusing and asking when there are no grade items.
    const bool novo = pro->State() == DataSetState::Insert;

    // A. scale products
    if (marcado("chBALSIM")) {
        if (marcado("ckCONTRO") && F(pro, "CODLPC").IsNull())
            obrigatorio(cfg("PRO_CODLPC"), u"Lista de Produto Controlado"_s, QString());
        // The classification is identified by two fields together, so one of them missing is
        // enough to report it. The label comes from the title of the group box, which keeps the
        // message in step with the screen.
        if (marcado("ckCONTRO") && (F(pro, "FILCLA").IsNull() || F(pro, "SEQCLA").IsNull())) {
            auto *caixa = findChild<QWidget *>(u"gb_class"_s);
            const QString rotulo = caixa ? caixa->property("title").toString() : QString();
            obrigatorio(cfg("PRO_CONTRO"), rotulo, QString());
        }
        if (!d.Kit->IsEmpty())
            erro(u"Produto pesável (Usa Balança) não pode ter kit."_s, {kGrade, kKit});
        if (!marcado("chDECIMA"))
            erro(u"Produto pesável (Usa Balança) deve aceitar decimais (Usa Decimais)."_s,
                 {kProduto, kComplementos, u"chDECIMA"_s});
        // CODGRA "0" is the value for a product without a grade. Other grades are refused unless
        // the setting is exactly "T", so a missing or blank setting also refuses them.
        if (cfg("CKGRADEPESAVEL") != u"T"_s && S(pro, "CODGRA").trimmed() != u"0"_s)
            erro(u"Produto pesável (Usa Balança) está configurado para não receber produtos com grade."_s,
                 {kProduto, kComplementos, u"chBALSIM"_s});
    }

    // B. grade items present
    if (d.Grade->IsEmpty()) {
        // A new product without grade items gets an error, an existing one only a question. Any
        // answer other than 6 ends the validation at once, with v holding just what was collected
        // so far and none of the later corrections made.
        if (novo)
            erro(u"Inclua no mínimo um item de grade."_s, {kGrade, kItens});
        else if (ExibeMensagem(u"Confirma gravação de produto sem itens de grade?\r\n"
                               u"O produto somente poderá ser utilizado nas transações se tiver 1 item de grade informado."_s,
                               u"Confirmação de gravação."_s, TipoMensagem::Pergunta)
                 != 6)
            return false;
    }

    // C. batches: "Usa lote?" switched off by the user on a product that has them
    if (S(pro, "USALOT").trimmed() != u"T"_s && F(pro, "USALOT").OldValue().toString().trimmed() == u"T"_s) {
        Query lotes(&SharedDatabase());
        lotes.SQL().Add(u"SELECT COUNT(*) AS QTD FROM TT_LOT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
        lotes.ParamByName(u"FILMAT"_s).SetAsString(S(pro, "FILMAT"));
        lotes.ParamByName(u"CODMAT"_s).SetAsString(S(pro, "CODMAT"));
        lotes.Open();
        // The flag is put back to "T" with a notice and not listed as an error, so the save can go
        // on. The kit check further down then sees the restored value and refuses a product that
        // has both batches and a kit.
        if (lotes.Fields(0).AsInteger() > 0) {
            ExibeMensagem(u"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
            Edita(pro);
            F(pro, "USALOT").SetAsString(u"T"_s);
        }
    }

    // D. silent corrections
    // a combo's text set: the item showing it chosen (an editable combo takes the text itself)
    const auto poeTexto = [&](const char *nome, const QString &valor) {
        QComboBox *c = combo(nome);
        if (!c)
            return false;
        if (c->isEditable()) {
            c->setEditText(valor);
            return true;
        }
        const int i = c->findText(valor);
        if (i < 0)
            return false;
        // A data-bound combo is changed through its field, with the item's data as the value, so
        // the dataset must be in edit first. A combo without a field, or over an empty dataset,
        // gets no edit.
        if (auto *dc = qobject_cast<DBComboBox *>(c)) {
            if (Field *f = dc->GetField(); f && !f->DataSet()->Editing() && !f->DataSet()->IsEmpty())
                f->DataSet()->Edit();
            dc->SetValue(c->itemData(i));
        } else
            c->setCurrentIndex(i);
        return true;
    };
    // The control belongs to the state tax list, so the default is set only while that list has a
    // row to receive it.
    if (texto("DBRESICM").isEmpty() && d.qrIUF->Active() && !d.qrIUF->IsEmpty())
        poeTexto("DBRESICM", u"0,00"_s);
    // The second condition is the attempt itself: when "0,00" is not among the items, the zero
    // goes straight into the field.
    if (texto("cbRESIPI").isEmpty() && !poeTexto("cbRESIPI", u"0,00"_s)) {
        Edita(pro);
        F(pro, "RESIPI").SetValue(0);
    }
    if (Vazio(pro, "ORIPRO")) {
        Edita(pro);
        F(pro, "ORIPRO").SetAsString(u"0"_s);
    }
    Percorre(d.qrIMU, [&] {
        // SITTRI is written over its read-only state, and each row is posted before the walk
        // leaves it.
        if (Vazio(d.qrIMU, "SITTRI")) {
            Edita(d.qrIMU);
            F(d.qrIMU, "SITTRI").SetValueOverReadOnly(u"N"_s);
            Grava(d.qrIMU);
        }
        return true;
    });
    if (texto("cbRESIRR").isEmpty()) {
        Edita(pro);
        F(pro, "RESIRR").SetValue(0);
    }
    if (texto("DBTIPDOC").isEmpty()) {
        Edita(pro);
        F(pro, "TIPDOC").SetAsString(u"N"_s);
    }
    // A missing registration date takes the server's date and time, not the workstation's, so
    // products saved from machines with different clocks stay comparable.
    if (F(pro, "DATCAD").IsNull()) {
        Edita(pro);
        F(pro, "DATCAD").SetValue(DataHoraServidor());
    }
    // Values were just written straight into the fields, while the checks below read several of
    // them from the controls' text. The cast skips combos that are not data-bound.
    for (const char *nome : {"DBRESICM", "cbRESIPI", "cbRESIRR", "DBTIPDOC", "cb_origempro"})
        if (auto *c = qobject_cast<DBComboBox *>(combo(nome)))
            c->Refresh();

    // E. IPI rate against the IPI tax situation
    const QStringList abaFederais{kProduto, kImpostos, kFederais};
    {
        const QString sit = codigo("cb_SITIPI");
        const double aliquota = Numero(texto("cbRESIPI"));
        const QString nome = u"\""_s + texto("cb_SITIPI") + u"\""_s;
        // Codes "1" to "5" demand a rate of zero and code "0" demands one that is not zero; other
        // codes are accepted with any rate. For example, code "2" with 5,00 is refused and so is
        // code "0" with 0,00. An empty rate reads as 0.
        if (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}.contains(sit) && aliquota != 0)
            erro(u"Produto com Código de Situação Tributária do IPI "_s + nome
                     + u" não deve conter Alíquota maior que zero."_s,
                 abaFederais + QStringList{u"cbRESIPI"_s});
        else if (sit == u"0"_s && aliquota == 0)
            erro(u"Produto com Código de Situação Tributária do IPI "_s + nome + u" deve conter Alíquota maior que zero."_s,
                 abaFederais + QStringList{u"cbRESIPI"_s});
    }

    // F. state tax rows
    {
        // One query serves all rows: it is closed, given the next code and opened again, so the
        // statement is written once.
        Query isencao(&SessionConnection());
        isencao.SQL().Assign({u"SELECT RESICM "_s, u"  FROM TD_ICM "_s, u" WHERE CODTAB = :CODTAB "_s});
        const QStringList abaUF{kProduto, kImpostos, kEstaduais, u"gdIUF"_s};
        QStringList estados;
        Query *iuf = d.qrIUF;
        Percorre(iuf, [&] {
            // State and REGESP together identify the row, because one state may appear in several
            // rows. The values are copied now, as the walk returns to its starting row before the
            // place is shown.
            const QVariantMap linha{{u"ESTADO"_s, F(iuf, "ESTADO").Value()}, {u"REGESP"_s, F(iuf, "REGESP").Value()}};
            const QString estado = S(iuf, "ESTADO").trimmed();
            const QString subtri = S(iuf, "SUBTRI").trimmed();
            // In the state row RESICM is a table code, not a percentage. The percentage is found
            // in TD_ICM under that code, and for SUBTRI "2" anything above 0 is refused.
            if (subtri == u"2"_s && !F(iuf, "RESICM").IsNull()) {
                isencao.Close();
                isencao.ParamByName(u"CODTAB"_s).SetAsInteger(F(iuf, "RESICM").AsInteger());
                isencao.Open();
                if (!isencao.IsEmpty() && Numero(isencao.Fields(0).AsString()) > 0)
                    erro(u"Produto com ICMS ISENTO não deverá conter Alíquota maior que 0."_s, abaUF, u"RESICM"_s, false, linha);
            }
            // Rows with REGESP "1" stay out of the duplicate test. SP once normally and once with
            // REGESP "1" passes; SP twice without it is refused. This error takes over the shown
            // place even when others came before.
            if (!estado.isEmpty() && S(iuf, "REGESP").trimmed() != u"1"_s) {
                if (estados.contains(estado))
                    erro(u"UF repetida: "_s + estado + u"."_s, abaUF, u"ESTADO"_s, true, linha);
                estados << estado;
            }
            // A row without a state ends the walk, since the messages that follow name the row by
            // its state. Rows after it are neither checked nor corrected in this run.
            if (estado.isEmpty()) {
                erro(u"Informe a UF em impostos estaduais do produto."_s, abaUF, u"ESTADO"_s, false, linha);
                return false;
            }
            // A missing code is refused for every tax situation, a code of 0 only for SUBTRI "0"
            // and "3".
            if (F(iuf, "RESICM").IsNull()
                || ((subtri == u"0"_s || subtri == u"3"_s) && F(iuf, "RESICM").AsFloat() == 0))
                erro(u"Informe a Alíquota do ICMS para a UF: "_s + estado + u"."_s, abaUF, u"RESICM"_s, false, linha);
            if (subtri == u"3"_s && !(F(iuf, "MVAVEN").AsFloat() > 0))
                erro(u"Informe o MVA interno."_s, abaUF, u"MVAVEN"_s, false, linha);
            if (Vazio(iuf, "CALSUB"))
                erro(u"Informe o Produto Substituído para a UF: "_s + estado + u"."_s, abaUF, u"CALSUB"_s, false, linha);
            if (Vazio(iuf, "FLGRED"))
                erro(u"Informe a Regra para redução de alíquotas: "_s + estado + u"."_s, abaUF, u"FLGRED"_s, false, linha);
            Field &redint = F(iuf, "REDINT");
            // In the states that EstadosFiliais lists, a reduction of zero or more is removed
            // silently: 12 becomes null. A negative one is left alone so that the next test
            // reports it. The field is made writable first because it may be read-only in the
            // grid.
            if (!redint.IsNull() && redint.AsFloat() >= 0 && EstadosFiliais().contains(estado)) {
                redint.SetReadOnly(false);
                Edita(iuf);
                redint.Clear();
                Grava(iuf);
            }
            // Runs after the correction and for every state, so -5 is an error whether or not the
            // state is in the list. A value just cleared is null and passes.
            if (!redint.IsNull() && redint.AsFloat() < 0)
                erro(u"% Redução de ICMS para Operações Interestaduais com este Destino não deve ser menor que 0 para UF: "_s
                         + estado + u"."_s,
                     abaUF, u"REDINT"_s, false, linha);
            return true;
        });
    }

    // G. federal taxes
    if (semSelecao("cb_SITIPI"))
        erro(u"Informe o código tributário IPI em impostos federais do produto."_s, abaFederais + QStringList{u"cb_SITIPI"_s});
    if (semSelecao("cb_SITPIS"))
        erro(u"Informe o código tributário PIS em impostos federais do produto."_s, abaFederais + QStringList{u"cb_SITPIS"_s});
    // A blank CODENQ is skipped here and reported further down as missing, which avoids two
    // messages for one empty field.
    if (!Vazio(pro, "CODENQ")) {
        const int sitipi = S(pro, "SITIPI").trimmed().toInt();
        const int enq = S(pro, "CODENQ").trimmed().toInt();
        const QStringList aba = abaFederais + QStringList{u"cb_CODENQ"_s};
        // Each pair of IPI codes has its own range: 2 and 52 need 301 to 399, 4 and 54 need 1 to
        // 99, 5 and 55 need 101 to 199. So 302 passes with code 52 while 102 does not. Text that
        // is not a number converts to 0 and lies outside all three ranges.
        if ((sitipi == 2 || sitipi == 52) && (enq < 301 || enq > 399))
            erro(u"Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção."_s, aba);
        if ((sitipi == 4 || sitipi == 54) && (enq < 1 || enq > 99))
            erro(u"Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade."_s, aba);
        if ((sitipi == 5 || sitipi == 55) && (enq < 101 || enq > 199))
            erro(u"Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão."_s, aba);
    }
    if (semSelecao("cb_SITCOF"))
        erro(u"Informe o Código tributário COFINS em impostos federais do produto."_s, abaFederais + QStringList{u"cb_SITCOF"_s});

    // H. product fields
    const QStringList abaComplementos{kProduto, kComplementos};
    const QStringList abaCaracteristicas{kProduto, kCaracteristicas};
    // An empty control passes, as these percentages are optional. What is typed must lie strictly
    // between 0 and 100: 0,5 passes, 0 and 100 do not. Unreadable text reads as 0 and is refused
    // too.
    const auto foraDaFaixa = [&](const char *controle) {
        const QString t = texto(controle).trimmed();
        const double n = Numero(t);
        return !t.isEmpty() && !(n > 0 && n < 100);
    };
    if (texto("edDESMAT").trimmed().isEmpty())
        erro(u"Informe a descrição do produto."_s, {u"edDESMAT"_s});
    if (texto("edREFBAS").trimmed().isEmpty())
        erro(u"Informe a referência básica."_s, {u"edREFBAS"_s});
    if (semSelecao("cbTipo"))
        erro(u"Informe o tipo."_s, abaCaracteristicas);
    if (semSelecao("db_ARRTRU"))
        erro(u"Informe um valor para Arredonda ou Trunca."_s, abaComplementos);
    // Only products that have production index rows are tied to the value "P"; without such rows
    // any IIPTPR passes here.
    if (!d.qr_Itp->IsEmpty() && S(pro, "IIPTPR").trimmed() != u"P"_s)
        erro(u"Para poder cadastrar índices técnicos de produção, produto deve ser de \"Produção Própria\"."_s,
             abaComplementos + QStringList{u"db_IIPTPR"_s});
    if (semSelecao("DBCODRGC"))
        erro(u"Informe um valor para regra de comercialização."_s, abaComplementos);
    if (foraDaFaixa("DBDESECO"))
        erro(u"O valor válido em Desconto para e-Commerce(%) deve-ser maior que 0% e menor que 100%."_s,
             abaComplementos + QStringList{u"DBDESECO"_s});
    if (foraDaFaixa("DB_VENPIS"))
        erro(u"O percentual de PIS para Venda válido para e-Commerce(%) deve-ser maior que 0% e menor que 100%."_s,
             abaFederais + QStringList{u"DB_VENPIS"_s});
    if (foraDaFaixa("DB_VENCOF"))
        erro(u"O percentual de COFINS para Venda válido para e-Commerce(%) deve-ser maior que 0% e menor que 100%."_s,
             abaFederais + QStringList{u"DB_VENCOF"_s});
    if (semSelecao("cbCTR"))
        erro(u"Informe a Unidade de Negócios para o Produto."_s, abaComplementos);
    // Optional like the percentages above, but without an upper bound: empty passes, and a filled
    // value must be above zero.
    if (!texto("db_SUBFRE").trimmed().isEmpty() && !(Numero(texto("db_SUBFRE")) > 0))
        erro(u"O Subsídio do Frete para Orçamento (%) deve ser maior que zero."_s, abaComplementos + QStringList{u"db_SUBFRE"_s});
    if (F(pro, "RESIRR").IsNull())
        erro(u"Informe a Alíquota para o IRRF."_s, abaFederais + QStringList{u"cbRESIRR"_s});
    if (semSelecao("cbDepto"))
        erro(u"Informe o departamento."_s, abaCaracteristicas);
    for (int i = 1; i <= 4; ++i)
        if (semSelecao(QStringLiteral("cbClasse%1").arg(i).toLatin1().constData()))
            erro(u"Informe a %1ª classe."_s.arg(i), abaCaracteristicas);
    if (semSelecao("cbEtique"))
        erro(u"Informe o tipo de etiqueta utilizada."_s, abaComplementos);
    // The limit applies only when TipoBanco() is 0. The size counts UTF-16 units, so a character
    // outside the basic plane counts as two; 4000 units pass and 4001 do not.
    if (TipoBanco() == 0 && S(pro, "OBSERV").size() > 4000)
        erro(u"Campo observação possui %1 caracteres. O limite é 4000."_s.arg(S(pro, "OBSERV").size()),
             {kProduto, u"Observação do Produto"_s, u"reOBSERVPRO"_s});
    if (semSelecao("cbGrade"))
        erro(u"Informe a grade."_s, {u"cbGrade"_s});
    if (semSelecao("cbXYZ"))
        erro(u"Informe a Classe XYZ."_s, abaComplementos);
    if (semSelecao("cbABC"))
        erro(u"Informe a Classe ABC."_s, abaComplementos);
    if (semSelecao("cbBrinde"))
        erro(u"Informe o Brinde."_s, abaComplementos);
    if (semSelecao("cbSaz"))
        erro(u"Informe a Sazonalidade."_s, abaComplementos);
    if (semSelecao("cb_montar"))
        erro(u"Informe a Montagem."_s, abaComplementos);
    if (ClasseCombustivel() && texto("DBCODANP").isEmpty())
        erro(u"Informe o código ANP."_s, abaCaracteristicas);
    // Looks at the row the state list stands on, not at all of them; the walk above already put
    // that row back. The combo is tested by its position in the list, so changing the order of its
    // items would change what this check means.
    if (QComboBox *st = combo("DBSUBTRI"); st && st->currentIndex() == 3 && d.qrIUF->Active() && !d.qrIUF->IsEmpty()
                                            && (F(d.qrIUF, "MVAVEN").IsNull() || F(d.qrIUF, "MVAVEN").AsFloat() == 0))
        erro(u"Informe o %MVA de Venda."_s);
    // Everything but TIPPRO "0" is treated as a service, a blank type included.
    const bool servico = S(pro, "TIPPRO").trimmed() != u"0"_s;
    if (servico && Numero(texto("cbRESIPI")) != 0)
        erro(u"Serviço não pode conter alíquota de IPI."_s, {kProduto, u"cbRESIPI"_s});
    if (servico && Vazio(pro, "CODSRV"))
        erro(u"Informe a Descrição do Serviço."_s, abaCaracteristicas + QStringList{u"cbCODSRV"_s});
    // Tests the code and not merely the selection, so a chosen item whose code is blank is also
    // reported as missing.
    if (codigo("cb_Finalidade").isEmpty())
        erro(u"Informe a Finalidade do produto."_s, abaCaracteristicas + QStringList{u"cb_Finalidade"_s});
    if (Vazio(pro, "CODNCM"))
        erro(u"Informe o código NCM do produto."_s, abaCaracteristicas + QStringList{u"cd_CodNCM"_s});
    if (Vazio(pro, "CODENQ"))
        erro(u"Informe o Código do Enquadramento Legal do IPI do produto."_s, abaFederais + QStringList{u"cb_CODENQ"_s});
    // Only products with production index rows are limited to purposes 3 to 6. A blank code
    // converts to 0 and is refused.
    if (const int fps = S(pro, "CODFPS").trimmed().toInt(); !d.qr_Itp->IsEmpty() && (fps < 3 || fps > 6))
        erro(u"Para poder cadastrar índices técnicos de produção, produto deve ter uma das seguintes finalidades:"_s
                 + kSeparador + u"03 - Produto em Processo"_s + kSeparador + u"04 - Produto Acabado"_s + kSeparador
                 + u"05 - Subproduto"_s + kSeparador + u"06 - Produto Intermediário"_s,
             abaCaracteristicas + QStringList{u"cb_Finalidade"_s});
    {
        const QString sitpis = codigo("cb_SITPIS"), sitcof = codigo("cb_SITCOF");
        // A rate by value is accepted with these three codes, but only "03" requires it. With "49"
        // the value may be 0 or 2,50; with "03" 0 is refused; with "01" 2,50 is refused. The
        // contribution below follows the same scheme.
        const QStringList porValor{u"03"_s, u"49"_s, u"99"_s};
        const double vlrpis = F(pro, "VLRPIS").AsFloat(), vlrcof = F(pro, "VLRCOF").AsFloat();
        if (vlrpis > 0 && !porValor.contains(sitpis))
            erro(u"Para informar a Alíquota de PIS por Valor, a situação tributária do PIS precisa ser \"03 - Ope. Trib. Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\"."_s,
                 abaFederais + QStringList{u"DB_VLRPIS"_s});
        if (vlrpis == 0 && sitpis == u"03"_s)
            erro(u"A alíquota de PIS por valor não pode ser zero quando a situação tributária do PIS for \"03 - Ope. Trib. Alíq Und Med.Pro\"."_s,
                 abaFederais + QStringList{u"DB_VLRPIS"_s});
        if (vlrcof > 0 && !porValor.contains(sitcof))
            erro(u"Para informar a Alíquota de Cofins por Valor, a situação tributária do COFINS precisa ser \"03 - Ope. Trib. Alíq Und Med.Pro\", \"49 - Outras Operações de Saída\" ou \"99 - Outras Operações\"."_s,
                 abaFederais + QStringList{u"DB_VLRCOF"_s});
        if (vlrcof == 0 && sitcof == u"03"_s)
            erro(u"A alíquota de Cofins por valor não pode ser zero quando a situação tributária do COFINS for \"03 - Ope. Trib. Alíq Und Med.Pro\"."_s,
                 abaFederais + QStringList{u"DB_VLRCOF"_s});
    }
    if (semSelecao("DBCODIMG"))
        erro(u"Informe o Grupo de Imagem."_s, abaCaracteristicas);
    if (semSelecao("DBESTCHE"))
        erro(u"Informe o campo \"Controle de Estoque (Vuzizora 4V)\"."_s, abaComplementos);
    // The three manufacturer fields form one reference, so when either of the first two controls
    // is blank all three are cleared together and no half reference is saved. The inner test
    // avoids opening an edit when there is nothing to clear.
    if (texto("cbFILMAR").trimmed().isEmpty() || texto("DBPRODUTOR").trimmed().isEmpty()) {
        if (!F(pro, "FILMAR").IsNull() || !F(pro, "CODMAR").IsNull() || !F(pro, "ITEMAR").IsNull()) {
            Edita(pro);
            F(pro, "FILMAR").Clear();
            F(pro, "CODMAR").Clear();
            F(pro, "ITEMAR").Clear();
        }
    } else if (texto("DBMARPRODUTOR").isEmpty() && !F(pro, "ITEMAR").IsNull()) {
        Edita(pro);
        F(pro, "ITEMAR").Clear();
    }

    // I. stock rows; J. grade item locations
    const QString mascara = MascaraLocal();
    // Only prepares the value: an edit opened here stays open, and the caller posts it with Grava
    // once all locations of the row are done.
    const auto mascarado = [&](Query *q, const char *nome) {
        Field &f = F(q, nome);
        f.SetEditMask(QString());
        if (!mascara.trimmed().isEmpty() && !f.AsString().isEmpty()) {
            // a mask without 9, A or a filters to nothing: the typed location is kept, never erased
            const QString novo = FiltraPorMascara(f.AsString(), mascara);
            // Writes only when filtering really changes the text, so rows that already fit the
            // mask do not enter edit on account of it.
            if (!novo.isEmpty() && novo != f.AsString()) {
                Edita(q);
                f.SetAsString(novo);
            }
        }
    };
    Percorre(d.qr_Estoque, [&] {
        Query *q = d.qr_Estoque;
        if (F(q, "MOVEST").IsNull()) {
            Edita(q);
            F(q, "MOVEST").SetAsString(u"T"_s);
        }
        for (const char *c : {"LOCAL1", "LOCAL2", "LOCAL3"})
            mascarado(q, c);
        // One post covers MOVEST and the three locations of the row, and must come before the walk
        // moves on.
        Grava(q);
        return true;
    });
    Percorre(d.Grade, [&] {
        mascarado(d.Grade, "LOCALI");
        Grava(d.Grade);
        return true;
    });

    // K. basic reference
    if (const QString msg = VerificaReferenciaEmUso(S(pro, "REFBAS"), QString()); !msg.isEmpty())
        erro(msg, {kGrade, u"gdGrade"_s});

    // L. grade items
    QStringList chaves;
    {
        const int modo = ModoReferencia();
        // In these two modes an item may stay without its own reference; in the others the first
        // such item stops the walk.
        const bool semReferencia = modo == 2 || modo == 3;
        QSet<QString> referencias;
        Query *g = d.Grade;
        Query *rv = d.RefVenda;
        // the codes of every sales reference of the product, read once
        QSet<QString> codigosVenda;
        if (rv->Active()) {
            // The list may be filtered, so the filter is lifted while reading: an item's reference
            // must not match a sales reference of any item, not just those shown. The earlier
            // filter state is put back right after.
            const bool filtrado = rv->Filtered();
            rv->SetFiltered(false);
            Percorre(rv, [&] {
                codigosVenda.insert(S(rv, "CODEAN"));
                return true;
            });
            rv->SetFiltered(filtrado);
        }
        // an item's refusal: its cell in the items grid
        const auto pare = [&](const QString &msg, const QString &campo) {
            erro(msg, {kGrade, kItens, u"gdGrade"_s}, campo, false, item(g));
            return false;
        };
        Percorre(g, [&] {
            if (F(g, "QTDMUL").IsNull()) {
                Edita(g);
                F(g, "QTDMUL").SetValue(0);
            }
            if (Vazio(g, "REFPRO")) {
                if (!semReferencia) {
                    // The pending QTDMUL correction is posted before the walk is left, so the row
                    // does not stay in edit while the position changes.
                    Grava(g);
                    erro(u"Existem itens de grade sem referência."_s, {kGrade, kItens, u"gdGrade"_s}, u"REFPRO"_s, false, item(g));
                    return false;
                }
                // The items tab comes forward without any message, to show the rows being
                // completed, but only while no error has claimed the place.
                if (v.Erros.isEmpty())
                    mostra({kGrade, kItens}, QString());
                Edita(g);
                // Fills what an item without reference needs: the empty reference is copied to
                // VIRTUAL, the product's key is set, and each flag gets its default only where it
                // is null, so choices already made are kept.
                F(g, "VIRTUAL").SetValue(F(g, "REFPRO").Value());
                F(g, "FILMAT").SetValue(F(pro, "FILMAT").Value());
                F(g, "CODMAT").SetValue(F(pro, "CODMAT").Value());
                static const std::pair<const char *, const char *> padroes[] = {
                    {"PROMOC", "F"}, {"VOLUNI", "F"}, {"PREPSI", "T"}, {"FORLIN", "F"}, {"USABON", "F"}, {"ENVECO", "F"}};
                for (const auto &[c, padrao] : padroes)
                    if (F(g, c).IsNull())
                        F(g, c).SetAsString(QString::fromLatin1(padrao));
                Grava(g);
            }
            if (F(g, "GRAATI").IsNull()) {
                Edita(g);
                F(g, "GRAATI").SetValueOverReadOnly(u"T"_s);
                Grava(g);
            }
            // Posts whatever is still open, such as QTDMUL on an item that has a reference. From
            // here on the checks read the saved row.
            Grava(g);
            const QString refpro = S(g, "REFPRO");
            if (!refpro.trimmed().isEmpty()) {
                // References are compared exactly, including surrounding spaces; only the test for
                // blank trims them. Items with a blank reference are not compared, so several may
                // coexist in the modes that allow them.
                if (referencias.contains(refpro))
                    return pare(u"Referência repetida: "_s + refpro, u"REFPRO"_s);
                referencias.insert(refpro);
            }
            if (F(g, "CODCOR").IsNull())
                return pare(u"Informe um item de divisão para a grade."_s, u"CODCOR"_s);
            if (F(g, "CODTAM").IsNull())
                return pare(u"Informe um item de subdivisão para a grade."_s, u"CODTAM"_s);
            const QString tipval = S(g, "TIPVAL").trimmed();
            // The unit and the amount of the warranty go together. An amount without TIPVAL is
            // refused here, and a TIPVAL other than "0" without an amount further down, so both
            // empty passes and "0" needs no amount.
            if (tipval.isEmpty() && !F(g, "VALIDA").IsNull())
                return pare(u"Informe a expressão de garantia/validade para a grade."_s, u"TIPVAL"_s);
            if (!F(g, "VALIDA").IsNull() && F(g, "VALIDA").AsFloat() < 0)
                return pare(u"Quantidade inválida para a garantia/validade para a grade."_s, u"VALIDA"_s);
            // Both the stored unit and the text in the screen's control must be filled; the
            // purchase unit below is tested in the same way.
            if (F(g, "UNIDAD").IsNull() || texto("cb_Unidad").trimmed().isEmpty())
                return pare(u"Informe a unidade de venda."_s, u"UNIDAD"_s);
            if (F(g, "UNIFOR").IsNull() || texto("cb_Unifor").trimmed().isEmpty())
                return pare(u"Informe a unidade de compra."_s, u"UNIFOR"_s);
            if (Vazio(g, "VALCON"))
                return pare(u"Informe o valor de conversão."_s, u"VALCON"_s);
            if (S(g, "UNIDAD") == S(g, "UNIFOR")) {
                // Blank values were refused just above, so what arrives here is a number. With
                // equal units a 0 is silently corrected to 1 and the next test then passes; 12 is
                // not corrected and is refused. With different units 12 passes, while 0 and -1 do
                // not.
                if (F(g, "VALCON").AsFloat() == 0) {
                    Edita(g);
                    F(g, "VALCON").SetValue(1);
                    Grava(g);
                }
                if (F(g, "VALCON").AsFloat() != 1)
                    return pare(u"O valor de conversão deve ser 1 quando as unidades de compra e venda forem iguais."_s, u"VALCON"_s);
            } else if (F(g, "VALCON").AsFloat() <= 0) {
                // the quantities of one unit are divided by it to give the other's
                return pare(u"O valor de conversão deve ser maior que zero quando as unidades de compra e venda forem "
                            u"diferentes."_s,
                            u"VALCON"_s);
            }
            if (!tipval.isEmpty() && tipval != u"0"_s && F(g, "VALIDA").IsNull())
                return pare(u"Informe a garantia/validade para a grade."_s, u"VALIDA"_s);
            if (!refpro.isEmpty() && codigosVenda.contains(refpro))
                return pare(u"A referência ("_s + refpro + u") do item deve ser diferente da referência de venda."_s, u"REFPRO"_s);
            Field &qtdbon = F(g, "QTDBON");
            // An empty bonus quantity is fine as long as USABON is not "T". A filled one must be
            // above zero either way, so 0 is refused even on an item that does not use a bonus.
            if (!qtdbon.IsNull() && !(qtdbon.AsFloat() > 0))
                return pare(u"Quantidade bônus inválida para a grade."_s, u"QTDBON"_s);
            if ((qtdbon.IsNull() || !(qtdbon.AsFloat() > 0)) && S(g, "USABON").trimmed() == u"T"_s)
                return pare(u"\"Quantidade bônus\" deve ser superior a ZERO para a grade que \"Usa bônus?\"."_s, u"QTDBON"_s);
            // The tolerance is optional and can be a percentage or an amount, but not both. Each
            // one, if filled, must be above zero, and only then is the pair tested.
            Field &pertol = F(g, "PERTOLREP"), &vlrtol = F(g, "VLRTOLREP");
            if (!pertol.IsNull() && !(pertol.AsFloat() > 0))
                return pare(u"\"Valor da Margem de Tolerância (%)\" deve ser superior a Zero."_s, u"PERTOLREP"_s);
            if (!vlrtol.IsNull() && !(vlrtol.AsFloat() > 0))
                return pare(u"\"Valor da Margem de Tolerância\" deve ser superior a Zero."_s, u"VLRTOLREP"_s);
            if (!pertol.IsNull() && !vlrtol.IsNull())
                return pare(
                    u"Margem de Tolerância deve ser informado apenas em \"Margem de Tolerância %\" ou \"Margem de Tolerância\"."_s,
                    u"PERTOLREP"_s);
            if (!F(g, "PERIND").IsNull() && !(F(g, "PERIND").AsFloat() > 0))
                return pare(u"\"% Comissão para Indicador\" deve ser superior a Zero."_s, u"PERIND"_s);
            if (!F(g, "MAXPAR").IsNull() && F(g, "MAXPAR").AsFloat() < 0)
                return pare(u"\"Máximo de parcelas\" da grade deve ser maior ou igual a zero."_s, u"MAXPAR"_s);
            // Both codes are padded to five characters, so the key can be cut back at fixed
            // positions: 3 and 12 become "    3   12". As a space sorts before the digits, sorting
            // the texts also gives numeric order for codes of up to five digits.
            chaves << S(g, "CODCOR").trimmed().rightJustified(5, u' ') + S(g, "CODTAM").trimmed().rightJustified(5, u' ');
            return true;
        });
    }

    // M. markups
    {
        const QString msg = u"O valor válido para Markup é de 0% a 99%."_s;
        Query *p = d.Preco;
        if (p->Active()) {
            Field &markupPreco = F(p, "MARKUP"), &deside = F(p, "DESIDE");
            Percorre(p, [&] {
                const double markup = markupPreco.AsFloat();
                // Both ends are allowed: 0 and 99 pass, 99,5 and -1 do not. The first bad row ends
                // the walk, and its place replaces the one recorded earlier.
                if (markup < 0 || markup > 99) {
                    erro(msg, {kGrade, u"&Tabelas de Preço"_s, u"gdPreco"_s}, u"MARKUP"_s, true,
                         item(p, {{u"FILPRE"_s, F(p, "FILPRE").Value()}, {u"CODPRE"_s, F(p, "CODPRE").Value()}}));
                    return false;
                }
                // A blank DESIDE becomes 0 and the row is posted before the walk goes on. Rows
                // after a refused markup are not reached.
                if (deside.IsNull() || deside.AsString().trimmed().isEmpty()) {
                    Edita(p);
                    deside.SetValue(0);
                    Grava(p);
                }
                return true;
            });
        }
        // The pointer stays null while the grade is closed. This is harmless because the walk
        // returns at once for a closed dataset and its callback, which uses the pointer, does not
        // run.
        Field *markupGrade = d.Grade->Active() ? &F(d.Grade, "MARKUP") : nullptr;
        Percorre(d.Grade, [&] {
            const double markup = markupGrade->AsFloat();
            if (markup < 0 || markup > 99) {
                erro(msg, {kGrade, kItens, u"gdGrade"_s}, u"MARKUP"_s, true, item(d.Grade));
                return false;
            }
            return true;
        });
    }

    // N. kit and contract
    if (!d.Kit->IsEmpty() && S(pro, "USALOT").trimmed() == u"T"_s)
        erro(u"Produto usa lote, não pode ter kit."_s, {kGrade, kKit});
    // A contract product is the opposite of the scale product above: it needs at least one kit
    // item. It must also have CODGRA "0", which the next check tests.
    if (marcado("chContrato") && d.Kit->IsEmpty())
        erro(u"Inclua no mínimo um item de Kit."_s, {kGrade, kKit, u"gdKit"_s});
    if (marcado("chContrato") && S(pro, "CODGRA").trimmed() != u"0"_s)
        erro(u"Produto do tipo contrato não pode ter grade."_s, {kGrade, kItens, u"gdGrade"_s});

    // O. changes of an existing product
    if (pro->State() == DataSetState::Edit) {
        const auto existe = [&](const QString &tabela) {
            Query q(&SharedDatabase());
            // The table name is placed into the text because SQL parameters can stand only for
            // values. The callers here pass fixed names; the product's key still goes in as
            // parameters.
            q.SQL().Add(u"SELECT COUNT(*) FROM %1 WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s.arg(tabela));
            q.ParamByName(u"FILMAT"_s).SetAsString(S(pro, "FILMAT"));
            q.ParamByName(u"CODMAT"_s).SetAsString(S(pro, "CODMAT"));
            q.Open();
            return q.Fields(0).AsInteger() > 0;
        };
        const QString contraAntes = F(pro, "CONTRA").OldValue().toString().trimmed();
        const QString contraAgora = S(pro, "CONTRA").trimmed();
        const QString tipoAntes = F(pro, "TIPPRO").OldValue().toString().trimmed();
        const QString tipoAgora = S(pro, "TIPPRO").trimmed();
        const QStringList abaContrato = abaCaracteristicas + QStringList{u"chContrato"_s};
        const QStringList abaKit{kGrade, kKit, u"gdKit"_s};
        const QStringList abaTipo = abaCaracteristicas + QStringList{u"cbTipo"_s};
        // Asks whether the product is part of a kit, using the first grade item as its
        // representative. The grade's row is restored before the query opens. On true the query is
        // left open, because the caller may go on to walk its rows; with no grade items the query
        // is not touched.
        const auto itemEmKit = [&](Query &q) {
            Query *g = d.Grade;
            if (g->IsEmpty())
                return false;
            const int linha = g->RecNo();
            g->First();
            q.Close();
            q.ParamByName(u"FILITE"_s).SetAsString(S(g, "FILMAT"));
            q.ParamByName(u"CODITE"_s).SetAsString(S(g, "CODMAT"));
            q.ParamByName(u"CORITE"_s).SetAsInteger(F(g, "CODCOR").AsInteger());
            q.ParamByName(u"TAMITE"_s).SetAsInteger(F(g, "CODTAM").AsInteger());
            g->SetRecNo(linha);
            q.Open();
            return !q.IsEmpty();
        };
        // Both tables are asked independently, so a product found in each gets two messages.
        if (contraAntes == u"T"_s && contraAgora == u"F"_s) {
            if (existe(u"TT_CTT"_s))
                erro(u"Produto não pode deixar de ser do tipo contrato pois já está sendo usado."_s, abaContrato);
            if (existe(u"TT_ICT"_s))
                erro(u"Produto não pode ser do tipo contrato pois já é cobertura."_s, abaContrato);
        }
        if (contraAntes == u"F"_s && contraAgora == u"T"_s) {
            // Each kit item is looked up by its reference to learn its type. The walk does not
            // stop at the first material, so the list names every one of them.
            Percorre(d.Kit, [&] {
                Query *ref = d.ReferenciaPro;
                ref->Close();
                ref->ParamByName(u"REFPRO"_s).SetAsString(S(d.Kit, "REFPRO"));
                ref->Open();
                if (!ref->IsEmpty() && S(ref, "TIPPRO").trimmed() == u"0"_s)
                    erro(u"Item de Kit não pode ser Material. Ref: "_s + S(d.Kit, "REFPRO"), abaKit);
                return true;
            });
        }
        Percorre(d.Kit, [&] {
            bool mesmo = false;
            const QString ref = S(d.Kit, "REFPRO");
            Percorre(d.Grade, [&] {
                // An empty kit reference never matches, otherwise items without a reference would
                // look like the product itself. The inner walk ends at the first match with the
                // result in mesmo, and the outer one continues with the next kit item.
                mesmo = !ref.isEmpty() && S(d.Grade, "REFPRO") == ref;
                return !mesmo;
            });
            if (mesmo)
                erro(u"Um kit não pode ser um item dele mesmo. Ref: "_s + ref, abaKit);
            return true;
        });
        if (contraAntes == u"F"_s && contraAgora == u"T"_s && itemEmKit(*d.ProdutoKit))
            erro(u"Produto não pode ser do tipo contrato pois faz parte de um Kit."_s, abaKit);
        if (tipoAntes != u"0"_s && tipoAgora == u"0"_s) {
            if (existe(u"TT_ICT"_s))
                erro(u"Produto não pode ser do tipo material pois já é cobertura."_s, abaTipo);
            // Being in a kit is not enough to refuse the change to type "0": at least one of the
            // kits found must have CONTRA "T". The walk ends as soon as one is seen.
            if (itemEmKit(*d.ProdutoKit)) {
                bool contrato = false;
                Percorre(d.ProdutoKit, [&] {
                    contrato = S(d.ProdutoKit, "CONTRA").trimmed() == u"T"_s;
                    return !contrato;
                });
                if (contrato)
                    erro(u"Produto não pode ser do tipo material pois faz parte de um Kit."_s, abaTipo);
            }
        } else if (tipoAntes != tipoAgora && existe(u"TT_ICT"_s))
            erro(u"O tipo de produto não pode ser alterado pois já é cobertura."_s, abaTipo);
    }

    // P. lists of the grade
    Percorre(d.PxF, [&] {
        // Both halves of the supplier's key are needed. The first incomplete row ends the walk, so
        // one message stands for all of them.
        if (F(d.PxF, "FILFOR").IsNull() || F(d.PxF, "CODFOR").IsNull()) {
            erro(u"Informe o fornecedor para o fornecedor produto."_s, {kGrade, u"&Fornecedores"_s, u"gdPxF"_s},
                 u"CODFOR"_s, false, item(d.PxF, {{u"CODFOR"_s, F(d.PxF, "CODFOR").Value()}}));
            return false;
        }
        return true;
    });
    Percorre(d.Kit, [&] {
        Query *k = d.Kit;
        if (F(k, "REFPRO").IsNull()) {
            // The row is identified by an empty REFPRO. mostraRecusa reads an invalid value and a
            // null field both as empty text, so the comparison finds this row.
            erro(u"Informe a referência para o kit."_s, {kGrade, kKit, u"gdKit"_s}, u"REFPRO"_s, false,
                 item(k, {{u"REFPRO"_s, QVariant()}}));
            return false;
        }
        // Unlike the missing reference, this does not stop the walk: every kit found inside the
        // kit is named, and the last one decides the place shown.
        if (ItemEhKit(S(k, "FILITE"), S(k, "CODITE"), S(k, "CORITE"), S(k, "TAMITE")))
            erro(u"Um kit não pode ser incluído dentro dos itens de kit. Ref: "_s + S(k, "REFPRO"),
                 {kGrade, kKit, u"gdKit"_s}, u"REFPRO"_s, true);
        return true;
    });
    if (const QString msg = ValidaITP(); !msg.isEmpty())
        erro(msg, {kGrade, u"Índices Técnicos de Produção-&2"_s, u"gd_Itp"_s}, u"REFPRO"_s);

    // Q. custom fields, balance subdivision, sales references and suggestions
    {
        const QStringList abaPersonalizado{kProduto, u"Pe&rsonalizado"_s};
        Query *ptp = d.ProdutoTP;
        // Returns the columns that are not part of the key, which makes the custom columns follow
        // the table's structure without being listed here.
        const auto camposLivres = [](Query *q, const QStringList &chave) {
            QList<Field *> campos;
            for (int i = 0; i < q->FieldCount(); ++i)
                if (!chave.contains(q->Fields(i).FieldName(), Qt::CaseInsensitive))
                    campos << &q->Fields(i);
            return campos;
        };
        const auto vazio = [](Field *f) { return f->IsNull() || f->AsString().trimmed().isEmpty(); };
        if (ptp->Active() && !ptp->IsEmpty()) {
            const QList<Field *> campos = camposLivres(ptp, {u"FILMAT"_s, u"CODMAT"_s});
            // A row with no custom value at all is deleted instead of validated, so required
            // fields are enforced only once something is filled in. The test for an empty list
            // matters: all_of is true for no elements, and a table without custom columns would
            // lose its row.
            if (!campos.isEmpty() && std::all_of(campos.begin(), campos.end(), vazio))
                ptp->Delete();
            else
                for (Field *f : campos)
                    if (vazio(f) && CampoObrigatorio(u"PPRO"_s, f->FieldName().toUpper()))
                        erro(u"Informe o "_s + f->DisplayLabel() + u"."_s, abaPersonalizado);
        }
        // 2. the basic reference used as a sales reference
        bool basicaEmVenda = false;
        Query *rv = d.RefVenda;
        // The filter state is saved here but the filter stays off until the sales reference step
        // has read all rows; it is restored there.
        const bool rvFiltrado = rv->Active() && rv->Filtered();
        if (rv->Active()) {
            rv->SetFiltered(false);
            Percorre(rv, [&] {
                // A blank basic reference is not compared, so sales references without a code do
                // not count as matches. The flag also ends the custom field walk below after its
                // first item.
                if (!S(pro, "REFBAS").isEmpty() && S(rv, "CODEAN") == S(pro, "REFBAS")) {
                    erro(u"A Referência Básica do produto não pode ser usada como Referência de venda."_s);
                    basicaEmVenda = true;
                }
                return true;
            });
        }
        // 3. custom grade fields: each item's row (the first of its key, as a filter on the item
        // shows it) found through a map of the list's rows by item, the list's filter and row
        // back as they were at the end
        Query *gtp = d.GradeTP;
        // Filter, filter state and row are read before the filter is lifted, because the row
        // number refers to the list as it was shown.
        const bool tpAtivo = gtp->Active();
        const QString filtroTP = tpAtivo ? gtp->Filter() : QString();
        const bool filtradoTP = tpAtivo && gtp->Filtered();
        const int linhaTP = tpAtivo ? gtp->RecNo() : 0;
        QHash<QPair<qint64, qint64>, int> linhasTP;   // item -> its row number in the unfiltered list
        QList<Field *> camposTP;
        const auto mapeiaTP = [&] {
            linhasTP.clear();
            const int cor = F(gtp, "CODCOR").Index(), tam = F(gtp, "CODTAM").Index();
            // Goes from the last row to the first, since inserting an existing key replaces its
            // value: if rows 2 and 5 share an item, 5 is stored first and then replaced by 2.
            // Positions start at 0 but record numbers at 1, hence i + 1. Rows with a null key are
            // left out.
            for (int i = gtp->RecordCount() - 1; i >= 0; --i) {
                const QVariant c = gtp->ValueAt(i, cor), t = gtp->ValueAt(i, tam);
                if (!c.isNull() && !t.isNull())
                    linhasTP.insert({c.toLongLong(), t.toLongLong()}, i + 1);
            }
        };
        if (tpAtivo) {
            gtp->DisableControls();
            // The filter must be off before the map is built, because the map holds row numbers of
            // the unfiltered list.
            gtp->SetFiltered(false);
            mapeiaTP();
            camposTP = camposLivres(gtp, {u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s});
        }
        // Runs when the enclosing block ends, after the later steps too. A leftover edit is
        // cancelled first, then the filter comes back, and only then the row, whose number belongs
        // to the filtered list. Changes meant to stay must be posted before that.
        const auto voltaTP = qScopeGuard([&] {
            if (!tpAtivo)
                return;
            if (gtp->Editing())
                gtp->Cancel();
            gtp->SetFilter(filtroTP);
            gtp->SetFiltered(filtradoTP);
            if (gtp->RecordCount() > 0)
                gtp->SetRecNo(std::clamp(linhaTP, 1, gtp->RecordCount()));
            gtp->EnableControls();
        });
        // the item's row made current; false when it has none
        const auto linhaDoItem = [&](Query *g) {
            if (!tpAtivo || F(g, "CODCOR").IsNull() || F(g, "CODTAM").IsNull())
                return false;
            // The default 0 means that the item has no row, which is possible because record
            // numbers start at 1. In that case the list is not moved.
            const int linha = linhasTP.value({F(g, "CODCOR").AsLargeInt(), F(g, "CODTAM").AsLargeInt()}, 0);
            if (linha > 0)
                gtp->SetRecNo(linha);
            return linha > 0;
        };
        // whether each custom column may stay empty, asked once
        QHash<QString, bool> obrigatorios;
        // The answer is kept per column name, so a grade with 50 items and 3 custom columns asks
        // CampoObrigatorio at most 3 times instead of 150.
        const auto exigido = [&](Field *f) {
            const QString coluna = f->FieldName().toUpper();
            const auto it = obrigatorios.constFind(coluna);
            return it != obrigatorios.cend() ? *it : *obrigatorios.insert(coluna, CampoObrigatorio(u"PGRA"_s, coluna));
        };
        const QString refbas = S(pro, "REFBAS").trimmed();
        Percorre(d.Grade, [&] {
            Query *g = d.Grade;
            bool mensagem = false;
            if (refbas != S(g, "REFPRO").trimmed()) {
                if (linhaDoItem(g)) {
                    if (!camposTP.isEmpty() && std::all_of(camposTP.begin(), camposTP.end(), vazio)) {
                        gtp->Delete();
                        // Deleting shifts the rows behind it, so the stored numbers would point
                        // one row too far: what was row 3 is now row 2. The map has to be rebuilt
                        // before the next lookup.
                        mapeiaTP();
                    } else
                        for (Field *f : camposTP)
                            if (vazio(f) && exigido(f)) {
                                erro(u"Informe o "_s + f->DisplayLabel() + u"."_s);
                                mensagem = true;
                            }
                }
            } else {
                erro(u"A Referência Básica do produto não pode ser usada como Referência de um item de grade."_s);
                mensagem = true;
            }
            // Looked up again and not assumed, since the item's row may just have been deleted,
            // and the branch for equal references does not position the list at all.
            if (linhaDoItem(g))
                if (Field *figura = gtp->FindField(u"FIGURA"_s); figura && figura->AsString().contains(u'\\')) {
                    // The picture path is stored with forward slashes. It is posted at once, as
                    // the guard at the end cancels an open edit.
                    Edita(gtp);
                    figura->SetAsString(figura->AsString().replace(u'\\', u'/'));
                    Grava(gtp);
                }
            // One item with messages is enough to stop, so the user gets the missing fields of a
            // single item at a time.
            return !(mensagem || basicaEmVenda);
        });
        // 4. balance subdivision
        if (SubdivisaoSaldo() && v.Erros.isEmpty() && !chaves.isEmpty()) {
            Query *cs = d.qr_CodigoSaldo;
            const QString codsal = cs->Active() && !cs->IsEmpty() ? S(cs, "CODSAL").trimmed() : QString();
            std::sort(chaves.begin(), chaves.end());
            QStringList divisoes;
            for (const QString &c : chaves)
                if (!divisoes.contains(c.left(5)))
                    divisoes << c.left(5);
            for (const QString &div : divisoes) {
                // Each division must contain the subdivision CODSAL. With items 1-1, 1-2 and 2-2
                // and CODSAL 1, division 1 passes and division 2 is refused. One message is
                // enough, so the loop then ends.
                const bool tem = std::any_of(chaves.begin(), chaves.end(), [&](const QString &c) {
                    return c.left(5) == div && c.mid(5, 5).trimmed() == codsal;
                });
                if (!tem) {
                    erro(u"É necessário incluir a subdivisão "_s + (cs->Active() && !cs->IsEmpty() ? S(cs, "NOMITE").trimmed() : QString())
                             + u" para cada uma das divisões."_s,
                         {kGrade, kItens, u"gdGrade"_s});
                    break;
                }
            }
        }
        // 5. sales references
        QSet<QString> itensComReferencia;
        if (rv->Active()) {
            // Each kind of fault is reported once, for the first row that has it. The walk still
            // goes on, because it also has to collect the items that own a sales reference.
            bool semCodigo = false, semClasse = false;
            const QStringList abaRV{kGrade, u"&Referências de Venda"_s, u"gdRefVenda"_s};
            Percorre(rv, [&] {
                const QVariantMap linha = item(rv, {{u"CODEAN"_s, F(rv, "CODEAN").Value()}});
                if (Vazio(rv, "CODEAN") && !semCodigo) {
                    erro(u"Há Referência de Venda sem código."_s, abaRV, u"CODEAN"_s, false, linha);
                    semCodigo = true;
                }
                if (Vazio(rv, "DESEAN") && !semClasse) {
                    erro(u"Há Referência de Venda sem classe."_s, abaRV, u"DESEAN"_s, false, linha);
                    semClasse = true;
                }
                // The key is built from the raw texts of four fields. The required reference step
                // builds it the same way and in the same order; changing one without the other
                // would make every item look unreferenced.
                itensComReferencia.insert(S(rv, "FILMAT") + S(rv, "CODMAT") + S(rv, "CODCOR") + S(rv, "CODTAM"));
                return true;
            });
            // The filter is switched on again if it was on before, or if the list has a filter
            // text at all.
            rv->SetFiltered(rvFiltrado || !rv->Filter().isEmpty());
        }
        // 6. required sales reference
        const QString obrigaEan = cfg("OBRIGA_CODEAN");
        // With any setting but "N" the walk runs, but obrigatorio reports only for "T" and "D".
        // The grade's filter is lifted so that hidden items are covered too.
        if (obrigaEan != u"N"_s) {
            d.Grade->SetFiltered(false);
            Percorre(d.Grade, [&] {
                Query *g = d.Grade;
                if (!itensComReferencia.contains(S(g, "FILMAT") + S(g, "CODMAT") + S(g, "CODCOR") + S(g, "CODTAM"))) {
                    const QString ref = S(g, "REFPRO").trimmed();
                    // The item is named by its reference and keys, for example "Sem Ref. - [1-2]"
                    // for one without a reference. No path is given, so these messages move no
                    // tab.
                    obrigatorio(obrigaEan, u"Referência de Venda"_s,
                                (ref.isEmpty() ? u"Sem Ref."_s : ref) + u" - ["_s + S(g, "CODCOR").trimmed() + u"-"_s
                                    + S(g, "CODTAM").trimmed() + u"]"_s);
                }
                return true;
            });
            if (!d.Grade->Filter().isEmpty())
                d.Grade->SetFiltered(true);
        }
        // 7. sales suggestions
        Query *sv = d.qrDin_SugVen;
        if (sv->Active()) {
            sv->SetFiltered(false);
            const QString semCondicao = u"Há sugestões sem condição. (Sugestão de Venda)"_s;
            Percorre(sv, [&] {
                // A suggestion without CODCOR belongs to the whole product and is shown under the
                // product's tab, the others under the grade's.
                const QStringList aba = Vazio(sv, "CODCOR") ? QStringList{kProduto, u"&Sug. ao Vender"_s}
                                                            : QStringList{kGrade, u"&Sugerir ao Vender"_s};
                const QString tipo = S(sv, "HABILITA").trimmed();
                // Without a type it is unknown which fields apply, so the row is reported and left
                // as it is, before any edit is opened.
                if (tipo.isEmpty()) {
                    erro(u"Há sugestões sem especificar o tipo. (Sugestão de Venda)"_s, aba);
                    return true;
                }
                Edita(sv);
                // Clears only fields that hold something, so empty ones are not written again.
                const auto limpa = [&](std::initializer_list<const char *> campos) {
                    for (const char *c : campos)
                        if (!F(sv, c).IsNull())
                            F(sv, c).Clear();
                };
                if (tipo == u"1"_s || tipo == u"2"_s) {
                    // Types "1" and "2" point at a product, so class, department and brand values
                    // are removed first. Type "1" needs the product key and drops the item key;
                    // type "2" needs both and drops REFPRO. When the condition is incomplete, the
                    // product fields are kept so the user can finish them.
                    limpa({"CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART", "FILMAR", "CODMAR"});
                    if (tipo == u"1"_s && !Vazio(sv, "FILCXG") && !Vazio(sv, "CODCXG"))
                        limpa({"CORCXG", "TAMCXG"});
                    else if (tipo == u"2"_s && !Vazio(sv, "FILCXG") && !Vazio(sv, "CODCXG") && !Vazio(sv, "CORCXG")
                             && !Vazio(sv, "TAMCXG"))
                        limpa({"REFPRO"});
                    else
                        erro(semCondicao, aba);
                } else {
                    // The other types need at least one class, a department or a brand, and the
                    // brand counts only with both of its key fields. Once one is present, the
                    // product and item keys are cleared.
                    if (!Vazio(sv, "CLASS1") || !Vazio(sv, "CLASS2") || !Vazio(sv, "CLASS3") || !Vazio(sv, "CLASS4")
                        || !Vazio(sv, "DEPART") || (!Vazio(sv, "FILMAR") && !Vazio(sv, "CODMAR")))
                        limpa({"FILCXG", "CODCXG", "CORCXG", "TAMCXG"});
                    else
                        erro(semCondicao, aba);
                }
                // Posted even when an error was added, so the clearing done above stays in the
                // list.
                Grava(sv);
                return true;
            });
            // The walk needed all suggestions; afterwards the filter is switched on and
            // FiltraSugestoesVenda is called to set the view again.
            sv->SetFiltered(true);
            FiltraSugestoesVenda();
        }
    }

    // R. supplier tax rows
    {
        Query *ifo = d.qrIFO;
        QStringList vistos;
        Percorre(ifo, [&] {
            const QString uf = S(ifo, "UF_ORI").trimmed();
            const QString nome = S(ifo, "NOMCLI") + u" "_s + (ifo->FindField(u"ULTNOM"_s) ? S(ifo, "ULTNOM") : QString());
            const QString chave = S(ifo, "FILFOR") + S(ifo, "CODFOR") + S(ifo, "UF_ORI");
            // Supplier messages go to a list of their own and are joined to the errors at the end,
            // so the caller can tell them apart. This walk does not stop, and one row may add
            // several messages.
            const auto msg = [&](const QString &m) { v.ErrosFornecedor += kSeparador + m; };
            // Only rows with a state take part in the duplicate test. The key combines supplier
            // and state, so two suppliers may share a state, but one supplier may not have it
            // twice.
            if (!uf.isEmpty()) {
                if (vistos.contains(chave))
                    msg(u"UF: "_s + S(ifo, "UF_ORI") + u" repetida para o Fornecedor: "_s + nome + u"."_s);
                vistos << chave;
            }
            if (uf.isEmpty())
                msg(u"\"UF da Origem\" não informada para o Fornecedor: "_s + nome);
            const QString naUF = u"  na UF: "_s + S(ifo, "UF_ORI");
            if (Vazio(ifo, "ORIPRO"))
                msg(u"\"Origem do Produto\" não informada para o Fornecedor: "_s + nome + naUF);
            if (Vazio(ifo, "ICMTIP"))
                msg(u"\"Tipo de Tributação\" não informado para o Fornecedor: "_s + nome + naUF);
            // Only null counts as missing, so a percentage of 0 is accepted. The label beside each
            // column is the wording used in the message.
            const std::pair<const char *, const char *> percentuais[] = {
                {"PERICM_INT_ORIG", "% ICMS Interno na Origem"}, {"PERICM_INT_DEST", "% ICMS Interno no Destino"},
                {"PERICM_FOR_DEST", "% ICMS Interestadual no Destino"}, {"REDICM", "% Red. ICMS"},
                {"PERMVA", "% MVA"}, {"PERIPI", "% de IPI"}};
            for (const auto &[campo, rotulo] : percentuais)
                if (F(ifo, campo).IsNull())
                    msg(u"\""_s + QString::fromUtf8(rotulo) + u"\" não informado para o Fornecedor: "_s + nome + naUF);
            return true;
        });
        // The suppliers' tab comes to the front even if an earlier error had already chosen
        // another, and these messages close the error list.
        if (!v.ErrosFornecedor.isEmpty()) {
            mostra({kProduto, kImpostos, u"For&necedores"_s}, QString());
            v.Erros += v.ErrosFornecedor;
        }
    }
    // True means that the validation ran to its end, not that the product is valid.
    return true;
}

void TfrmProduto::mostraCaminho(const QStringList &caminho)
{
    const auto limpa = [](QString t) { return t.remove(u'&'); };
    // Steps are taken from the outside in, because a control can be visible, and so get the focus,
    // only after the pages around it are in front.
    for (const QString &passo : caminho) {
        bool achou = false;
        // A caption is looked for in all tab widgets of the form, not only inside the page just
        // opened. The first match wins, and achou keeps the remaining widgets from being changed.
        for (QTabWidget *tw : findChildren<QTabWidget *>())
            for (int i = 0; i < tw->count() && !achou; ++i)
                if (limpa(tw->tabText(i)) == limpa(passo)) {
                    mostraPagina(tw, tw->widget(i));
                    achou = true;
                }
        // A step that matches no tab is taken as a control's name. A control that is missing,
        // hidden, disabled or does not take focus is passed over silently, leaving the pages
        // already opened as the result.
        if (!achou)
            if (QWidget *w = findChild<QWidget *>(passo); w && w->isEnabled() && w->isVisible()
                                                          && w->focusPolicy() != Qt::NoFocus)
                w->setFocus();
    }
}

void TfrmProduto::mostraRecusa(const LugarRecusa &lugar)
{
    if (lugar.aba.isEmpty())
        return;
    mostraCaminho(lugar.aba);
    // The last step of the path is expected to be a grid's name. If it is a caption or another
    // control, showing the path was all there was to do.
    auto *grade = findChild<DBGrid *>(lugar.aba.last());
    Query *q = grade ? grade->DataSet() : nullptr;
    if (!q || !q->Active() || !grade->isVisible())
        return;
    // the row of the values given (a value read empty matches an empty one)
    const auto texto = [](const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString(); };
    const auto acha = [&](Query &d, const QVariantMap &valores) {
        // With nothing to compare, every row would match, so an empty map finds none. A dataset in
        // edit is not moved either, which keeps the pending edit on its row.
        if (valores.isEmpty() || d.Editing())
            return false;
        const int antes = d.RecNo();
        bool achou = false;
        d.DisableControls();
        // Each row starts as a match and is dropped at the first value that differs; a column the
        // dataset lacks also counts as different. On a match the loop ends without calling Next,
        // so the dataset stays on the row found.
        for (d.First(); !d.Eof() && !achou;) {
            achou = true;
            for (auto it = valores.cbegin(); it != valores.cend() && achou; ++it) {
                const Field *f = d.FindField(it.key());
                achou = f && texto(f->Value()) == texto(it.value());
            }
            if (!achou)
                d.Next();
        }
        // When no row matches, the dataset returns to where it stood, provided it had a current
        // row.
        if (!achou && antes > 0)
            d.SetRecNo(antes);
        d.EnableControls();
        return achou;
    };
    // the grade item first (its labels, and the lists that follow it), then the list's row
    Query &g = *dm_->Grade;
    if (q == &g || (lugar.linha.contains(u"CODCOR"_s) && lugar.linha.contains(u"CODTAM"_s))) {
        // For a dependent list only the two item keys are used to search the grade, since the
        // other values, such as CODEAN, identify rows of that list and need not exist in the
        // grade.
        const QVariantMap doItem = q == &g ? lugar.linha
                                           : QVariantMap{{u"CODCOR"_s, lugar.linha.value(u"CODCOR"_s)},
                                                         {u"CODTAM"_s, lugar.linha.value(u"CODTAM"_s)}};
        // The row change is handled explicitly, and only if the item was found, so that the
        // dependent lists follow the item before one of them is searched below.
        if (acha(g, doItem))
            gdGradeRowChanged();
    }
    if (q != &g)
        acha(*q, lugar.linha);
    grade->setFocus();
    // An unknown or empty column name gives a negative index. The grid then has the focus and the
    // row, but no cell is selected.
    const int coluna = grade->ColumnIndex(lugar.campo);
    if (coluna >= 0 && grade->CurrentLine() >= 0) {
        const QModelIndex celula = grade->model()->index(grade->CurrentLine(), coluna);
        grade->setCurrentIndex(celula);
        grade->scrollTo(celula);
    }
}
