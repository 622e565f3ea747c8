// The removal of a grade item with the cached rows that only make sense with it, and the checks
// of the database's uses of an item that refuse it.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <vector>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The line feed comes before the carriage return here, the reverse of the usual Windows pair; the
// messages below share this break.
const QString kQuebra = u"\n\r"_s;

// Trimming lets keys from different data sets compare equal: a CODMAT stored padded as "  123"
// becomes "123". A column the data set lacks reads as empty text instead of raising an error.
QString Texto(Query &q, const char *campo)
{
    Field *f = q.FindField(QString::fromLatin1(campo));
    return f ? f->AsString().trimmed() : QString();
}

// True when the row belongs to the item of the four key values (only the key columns the data
// set has are compared).
bool DoItem(Query &q, const QStringList &chave)
{
    // The order must match that of chave: FILMAT, CODMAT, CODCOR, CODTAM. A data set without
    // CODTAM matches the item's rows whatever that key value is.
    static const char *campos[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM"};
    for (int i = 0; i < 4; ++i)
        if (q.FindField(QString::fromLatin1(campos[i])) && Texto(q, campos[i]) != chave.at(i))
            return false;
    return true;
}

// Counts the rows of the item for which conta holds.
int Conta(Query &q, const QStringList &chave, const std::function<bool(Query &)> &conta)
{
    // A closed data set counts as zero, so it can neither refuse the removal nor add to the
    // warning.
    if (!q.Active())
        return 0;
    int n = 0;
    // The walk moves the data set's own cursor and leaves it at the end. It sees just the rows the
    // current filter lets through, which is why the caller switches filters off first.
    for (q.First(); !q.Eof(); q.Next())
        if (DoItem(q, chave) && conta(q))
            ++n;
    return n;
}

// Deletes the item's rows from an open data set; like Conta, it needs the filter off to reach them
// all.
void ApagaDoItem(Query &q, const QStringList &chave)
{
    if (!q.Active())
        return;
    q.First();
    while (!q.Eof()) {
        // After a Delete the cursor is already on the following row, so Next is called only for a
        // row that is kept. Advancing in both cases would skip the second of two adjacent matches.
        if (DoItem(q, chave))
            q.Delete();
        else
            q.Next();
    }
}

// Tells whether the table holds at least one row with the four key values. It runs on the query it
// is given, closing it before and after, so a result the caller left open there is lost.
bool Tem(Query &q, const QString &tabela, const QStringList &chave)
{
    q.Close();
    // The table name is concatenated because a parameter cannot stand for an identifier; the
    // callers here pass literals. One row is enough, as only existence matters. The casts need
    // CODCOR and CODTAM as numeric text.
    q.SQL().SetText(u"SELECT 1 FROM "_s + tabela
                    + u" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = CAST(:CODCOR AS INTEGER)"
                      " AND CODTAM = CAST(:CODTAM AS INTEGER) FETCH FIRST 1 ROWS ONLY"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(chave.at(0));
    // Texto trimmed the code, so the padding to five characters is put back on the left: "123"
    // becomes "  123". A longer code passes unchanged.
    q.ParamByName(u"CODMAT"_s).SetAsString(chave.at(1).rightJustified(5, u' '));
    q.ParamByName(u"CODCOR"_s).SetAsString(chave.at(2));
    q.ParamByName(u"CODTAM"_s).SetAsString(chave.at(3));
    q.Open();
    const bool tem = !q.IsEmpty();
    q.Close();
    return tem;
}

} // namespace

bool TfrmProduto::ItemGradeEmInventario(const QString &filmat, const QString &codmat, const QString &codcor,
                                         const QString &codtam)
{
    return Tem(*dm_->qrUsoGeral, u"TT_IIN"_s, {filmat, codmat, codcor, codtam});
}

bool TfrmProduto::ItemGradeComReferenciaVenda(const QString &filmat, const QString &codmat, const QString &codcor,
                                               const QString &codtam)
{
    return Tem(*dm_->qrUsoGeral, u"TT_EAN"_s, {filmat, codmat, codcor, codtam});
}

bool TfrmProduto::ItemGradeEmItemVenda(const QString &filmat, const QString &codmat, const QString &codcor,
                                        const QString &codtam)
{
    return Tem(*dm_->qrUsoGeral, u"TT_IVE"_s, {filmat, codmat, codcor, codtam});
}

// Returns true when the item must stay, with the reason in mensagem; otherwise mensagem comes back
// empty, whatever it held before.
bool TfrmProduto::VerificaVendaItemGrade(const QString &filmat, const QString &codmat, const QString &codcor,
                                          const QString &codtam, QString &mensagem)
{
    const QStringList chave{filmat, codmat, codcor, codtam};
    mensagem.clear();
    if (Tem(*dm_->qrUsoGeral, u"TT_AUT"_s, chave))
        mensagem = u"O item de grade selecionado já foi vendido ou autorizado para venda"_s + kQuebra
                   + u"e não pode ser removido."_s;
    // Both tables are looked up, and this message replaces the earlier one when the item is found
    // in both.
    if (Tem(*dm_->qrUsoGeral, u"TT_IOR"_s, chave))
        mensagem = u"O item de grade selecionado está contido em um ou mais itens de orçamento"_s + kQuebra
                   + u"e não pode ser removido."_s;
    return !mensagem.isEmpty();
}

// Counts suggestion rows in either direction, those the item owns and those that suggest it,
// reading the database and not the cached list. The WHERE is deliberately wider than the key: it
// brings every row of the product or of the reference, and the loop keeps the exact matches. The
// left join keeps rows whose suggested item has no TT_GRA row.
int TfrmProduto::ContaSugestoesItemGrade(const QStringList &chave, const QString &refpro)
{
    Query q(&SharedDatabase());
    q.SQL().SetText(uR"(SELECT CXG.FILMAT, CXG.CODMAT, CXG.CODCOR, CXG.CODTAM, CXG.FILCXG, CXG.CODCXG, CXG.CORCXG, CXG.TAMCXG
  FROM TT_CXG CXG LEFT OUTER JOIN TT_GRA GRA ON CXG.FILCXG = GRA.FILMAT AND CXG.CODCXG = GRA.CODMAT
       AND CXG.CORCXG = GRA.CODCOR AND CXG.TAMCXG = GRA.CODTAM
 WHERE (CXG.FILMAT = :FILMAT AND CXG.CODMAT = :CODMAT) OR GRA.REFPRO = :REFPRO)"_s);
    q.ParamByName(u"FILMAT"_s).SetAsString(chave.at(0));
    q.ParamByName(u"CODMAT"_s).SetAsString(chave.at(1).rightJustified(5, u' '));
    q.ParamByName(u"REFPRO"_s).SetAsString(refpro);
    q.Open();
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QStringList dono{Texto(q, "FILMAT"), Texto(q, "CODMAT"), Texto(q, "CODCOR"), Texto(q, "CODTAM")};
        const QStringList sugerido{Texto(q, "FILCXG"), Texto(q, "CODCXG"), Texto(q, "CORCXG"), Texto(q, "TAMCXG")};
        // A row that has the item on both sides counts once. For the key 1, 123, 2, 4, a row owned
        // by 1, 123, 3, 4 is fetched but counted only if it suggests the item.
        if (dono == chave || sugerido == chave)
            ++n;
    }
    return n;
}

// Works in a fixed order: lift the filters, count, refuse, ask, then remove. Nothing is deleted
// until the refusals and the question have passed, so each earlier return leaves the item in
// place.
void TfrmProduto::btApagaGradeClick()
{
    Query &g = *dm_->Grade;
    if (!g.Active() || g.IsEmpty())
        return;
    // A pending edit is posted first, so that the key and reference read below are those of the
    // stored row.
    if (g.Editing())
        g.Post();
    Query *dependentes[] = {dm_->RefCompra, dm_->RefVenda, dm_->Preco, dm_->GradeTP, dm_->qr_Estoque,
                            dm_->Similares, dm_->qrDin_SugVen, dm_->qr_Nut, dm_->qr_Itp};
    // 1. every dependent list shows the rows of every item until the end
    std::vector<std::pair<Query *, bool>> filtros;
    for (Query *q : dependentes) {
        if (q->Active() && q->Editing())
            q->Post();
        // The filter state is recorded before it is changed, so each list gets back its own
        // setting and not simply a filter turned on.
        filtros.emplace_back(q, q->Filtered());
        q->SetFiltered(false);
    }
    bool primeiraLinha = false;
    // Runs on every exit from here on, exceptions included. It is declared after filtros and
    // primeiraLinha, which it holds by reference, so it is destroyed before them. The three lists
    // go back to their first row only when primeiraLinha was set, that is, after a declined
    // question or a finished removal.
    const auto restaura = qScopeGuard([&filtros, &primeiraLinha, this] {
        for (const auto &[q, filtrada] : filtros)
            q->SetFiltered(filtrada);
        if (primeiraLinha)
            for (Query *q : {dm_->RefCompra, dm_->Preco, dm_->qr_Estoque})
                if (q->Active())
                    q->First();
    });

    // 2. the counts
    const QStringList chave{Texto(g, "FILMAT"), Texto(g, "CODMAT"), Texto(g, "CODCOR"), Texto(g, "CODTAM")};
    const QString refpro = Texto(g, "REFPRO");
    const auto naoNulo = [](const char *campo) {
        return [campo](Query &q) { return !q.FieldByName(QString::fromLatin1(campo)).IsNull(); };
    };
    const auto mesmaReferencia = [&refpro](Query &q) { return Texto(q, "REFPRO") == refpro; };
    const int nutricao = Conta(*dm_->qr_Nut, chave, mesmaReferencia);
    // Only rows with a SEQUEN count. Those without one do not block the removal and are deleted
    // with the item in step 5.
    const int indices = Conta(*dm_->qr_Itp, chave, [](Query &q) { return !Texto(q, "SEQUEN").isEmpty(); });
    const int compra = Conta(*dm_->RefCompra, chave, naoNulo("REFFOR"));
    const int venda = Conta(*dm_->RefVenda, chave, naoNulo("CODEAN"));
    // A price counts when it has a PRECOV and its TABATV is "A". Step 5 uses the same test to pick
    // the rows it changes, so the two must stay in agreement.
    const auto precoContado = [&mesmaReferencia](Query &q) {
        return mesmaReferencia(q) && !q.FieldByName(u"PRECOV"_s).IsNull() && Texto(q, "TABATV") == u"A"_s;
    };
    const int precos = Conta(*dm_->Preco, chave, precoContado);
    // PTOPED and QTDMIN count as soon as they are filled, even with zero, while QTDEST and RESERV
    // must be above zero. A row with QTDMIN 0 and no stock therefore still refuses the removal.
    const int estoque = Conta(*dm_->qr_Estoque, chave, [&mesmaReferencia](Query &q) {
        return mesmaReferencia(q)
               && (!q.FieldByName(u"PTOPED"_s).IsNull() || !q.FieldByName(u"QTDMIN"_s).IsNull()
                   || q.FieldByName(u"QTDEST"_s).AsFloat() > 0 || q.FieldByName(u"RESERV"_s).AsFloat() > 0);
    });
    const int similares = Conta(*dm_->Similares, chave, [](Query &) { return true; });
    const int sugestoes = ContaSugestoesItemGrade(chave, refpro);

    // 3. the refusals, the first that applies
    const auto recusa = [](const QString &texto) { ExibeMensagem(texto, u"Aviso."_s, TipoMensagem::Informacao); };
    // The order of the entries is the priority. With compra 2 and estoque 1, the user is told only
    // of the 2 purchase references.
    const struct {
        int conta;
        const char *texto, *motivo;
    } recusas[] = {
        {compra, " itens de referências de compra.",
         "Não é possível excluir item de grade com itens de referência de compra. "},
        {venda, " itens de referências de venda.", "Não é possível excluir item de grade com itens de referência de venda. "},
        {precos, " itens de tabelas de preço.",
         "Não é possível excluir item de grade com itens de tabelas de preço de compra. "},
        {estoque, " informações sobre Saldo de Estoque.",
         "Não é possível excluir item de grade com informações sobre Saldo de Estoque. "},
        {nutricao, " itens de Informações Nutricionais.", "Não é possível excluir item de grade com Informações Nutricionais. "},
        {indices, " itens de Índices Técnicos de Produção já gravados no banco de dados.",
         "Não é possível excluir item de grade com Índices Técnicos de Produção. "},
    };
    for (const auto &r : recusas)
        if (r.conta >= 1) {
            recusa(u"Há "_s + QString::number(r.conta) + QString::fromUtf8(r.texto) + kQuebra + QString::fromUtf8(r.motivo));
            return;
        }
    // An empty key part would give the database lookups nothing valid to match, so an incomplete
    // key skips them all. In Qt a null string equals an empty one, so contains finds both.
    if (!chave.contains(QString())) {
        QString texto;
        if (ItemGradeEmInventario(chave[0], chave[1], chave[2], chave[3]))
            texto = u"O item de grade selecionado está contido em "_s + kQuebra
                    + u"um ou mais inventários, não pode ser removido."_s;
        else if (ItemGradeEmItemVenda(chave[0], chave[1], chave[2], chave[3]))
            texto = u"O item de grade selecionado está contido em "_s + kQuebra
                    + u"um ou mais itens de venda e não pode ser removido."_s;
        else if (ItemGradeComReferenciaVenda(chave[0], chave[1], chave[2], chave[3]))
            texto = u"O item de grade selecionado está contido na tabela de "_s + kQuebra
                    + u"Referências de Venda e não pode ser removido."_s;
        else
            VerificaVendaItemGrade(chave[0], chave[1], chave[2], chave[3], texto);
        if (!texto.trimmed().isEmpty()) {
            recusa(texto);
            return;
        }
    }

    // 4. the question, unless nothing but unsaved production indexes goes with the item
    if (nutricao + compra + venda + precos + estoque + similares + sugestoes > 0) {
        // The refusals have already returned for the other counts, so only similares and sugestoes
        // can be above zero here. With similares 2 and sugestoes 0, the warning has the one line
        // about the 2 similar products.
        QString aviso;
        if (similares > 0)
            aviso += QString::number(similares) + u" Itens de Produtos Similares serão perdidos. "_s + kQuebra;
        if (sugestoes > 0)
            aviso += QString::number(sugestoes) + u" Itens de Sugestão de Venda serão perdidos. "_s + kQuebra;
        // Any answer other than 6 ends the removal here, before the caches lose a row.
        if (ExibeMensagem(aviso + u" Você deseja excluir mesmo assim?"_s, u"Atenção"_s, TipoMensagem::Pergunta) != 6) {
            primeiraLinha = true;
            return;
        }
    }

    // 5. the removal in the caches; the item's uncounted price rows lose their currency
    Query &preco = *dm_->Preco;
    if (preco.Active())
        for (preco.First(); !preco.Eof(); preco.Next())
            if (DoItem(preco, chave) && mesmaReferencia(preco) && !precoContado(preco)) {
                preco.Edit();
                // The price row itself stays; only its CODMOE is emptied, through the call that
                // writes despite a read-only field.
                preco.FieldByName(u"CODMOE"_s).SetValueOverReadOnly(QVariant());
                preco.Post();
            }
    Query &tp = *dm_->GradeTP;
    ApagaDoItem(tp, chave);
    if (tp.Active() && !tp.IsEmpty() && tp.UpdatesPending()) {
        // When other rows remain with updates pending, the data set is put in edit and its
        // parameters take the key from the grade row, so this must come before g.Delete. CODMAT is
        // passed untrimmed, with any padding it has.
        tp.Edit();
        tp.ParamByName(u"FILMAT"_s).SetAsString(Texto(g, "FILMAT"));
        tp.ParamByName(u"CODMAT"_s).SetAsString(g.FieldByName(u"CODMAT"_s).AsString());
    }
    for (Query *q : {dm_->Similares, dm_->qr_Nut, dm_->qr_Itp})
        ApagaDoItem(*q, chave);
    if (!g.IsEmpty()) {
        // REFPRO is read from the current row, so the reference has to be handled before Delete
        // moves the grade off it.
        RemoveReferenciaGrade(g.FieldByName(u"REFPRO"_s).AsString());
        g.Delete();
    }
    // Set last, so a failure in the removal restores the filters without rewinding the lists.
    primeiraLinha = true;
}

// Needs the tool bar "tbgrade" to exist already, so it must run after the form's widgets are
// built, and once only: a second call would add a second button.
void TfrmProduto::ligaApagaGrade()
{
    // beside "Inclui" on the grade's tool bar
    auto *barra = findChild<QToolBar *>(u"tbgrade"_s);
    auto *exclui = new QToolButton(barra);
    exclui->setObjectName(u"btApagaGrade"_s);
    exclui->setText(u"Exclui"_s);
    exclui->setToolTip(u"Exclui o item de grade"_s);
    const QList<QAction *> acoes = barra->actions();
    // The button goes before the second action: a bar with A, B, C becomes A, Exclui, B, C. With
    // fewer than two actions, the null position appends it at the end.
    barra->insertWidget(acoes.size() > 1 ? acoes.at(1) : nullptr, exclui);
    connect(exclui, &QAbstractButton::clicked, this, [this] {
        // Exceptions are caught here because they must not escape a slot into Qt's event loop;
        // std::current_exception hands the active one on to be shown.
        try {
            btApagaGradeClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
}
