// TfrmProduto: the codes an item is sold, scanned and labelled by. The grade reference typed
// into the item grid with its checks in order (the configured form, the product's own list, the
// saved items' references and barcodes, the other products' basic references); the sales
// references and barcodes of the current item; the same checks again inside the save, each code
// under a transaction lock of its text, so two stations never keep one code on two products.
// Every typed code reaches the database as a bound value, in statements whose text never
// changes (each is planned once per session).
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kSeparador = u"\n\r"_s;
const QString kNaoEAN = u"Referência informada não é um código EAN válido."_s;
const QString kSoNumerica = u"Tipo de Referência está configurada para aceitar apenas Referência Numérica."_s;
const QString kNumericaOuEAN =
    u"Tipo de Referência está configurada para aceitar apenas Referência numérica ou EAN Válido."_s;
const QString kJaNaLista = u"Referência já informada para outro item de grade."_s;
const QString kRepetida = u"Referência repetida: \r\n"_s;
const QString kNadaExcluir = u"Não há nenhum item a ser excluído."_s;

// The product a reference names, as the database writes it.
const QString kProduto = uR"('O Produto "' || COALESCE(RTRIM(PRO.DESMAT), '') || '" [' || PRO.FILMAT || ' - ' || PRO.CODMAT || ']')"_s;
const QString kMensagemProduto = kProduto + u" AS MSG"_s;

// A basic reference (TT_PRO.REFBAS) equal to the code.
const QString kBasica = u"SELECT "_s + kMensagemProduto + u", PRO.FILMAT, PRO.CODMAT, PRO.REFBAS\n"
                                                          u"  FROM TT_PRO PRO\n"
                                                          u" WHERE PRO.REFBAS = :REFERENCIA"_s;
// A grade reference equal to the code, with its product.
const QString kDeGrade = u"SELECT "_s + kMensagemProduto + u", PRO.FILMAT, PRO.CODMAT, GRA.REFPRO, PRO.REFBAS\n"
                                                           u"  FROM TT_PRO PRO\n"
                                                           u"  JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT\n"
                                                           u" WHERE GRA.REFPRO = :REFERENCIA"_s;

// The saved grade items (those whose division and subdivision exist) and how one is named.
const QString kItens = uR"((SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,
               DIV.NOMEXT AS ITEDIV, SUB.NOMEXT AS ITESUB
          FROM TT_GRA GRA
          JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
          JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
          JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM) IPR)"_s;
const QString kNomeItem = uR"('"' || COALESCE(RTRIM(IPR.DESMAT), '')
       || CASE WHEN ISNULL(IPR.ESPMAT) = 'T' THEN '' ELSE ' - ' || COALESCE(RTRIM(IPR.ESPMAT), '') END
       || CASE WHEN IPR.CODCOR = 0 THEN '' ELSE ' - ' || COALESCE(RTRIM(IPR.ITEDIV), '') END
       || CASE WHEN IPR.CODTAM = 0 THEN '' ELSE ' - ' || COALESCE(RTRIM(IPR.ITESUB), '') END
       || '", Código: ' || IPR.FILMAT || '-' || LTRIM(IPR.CODMAT) AS PRODUTO)"_s;
// Every saved item holding the code (the expression given, a bound value by default) as grade
// reference or as barcode.
QString TextoReferencia(bool outroProduto, const QString &codigo = u":REFERENCIA"_s)
{
    const QString outro = outroProduto ? u"\n   AND NOT (IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT)"_s : QString();
    return u"SELECT TABELA.PRODUTO FROM (\n"_s
           u"SELECT "_s + kNomeItem + u"\n  FROM "_s + kItens + u"\n WHERE IPR.REFPRO = "_s + codigo + outro +
           u"\nUNION ALL\nSELECT "_s + kNomeItem + u"\n  FROM "_s + kItens +
           u"\n  JOIN TT_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT"_s
           u"\n                 AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"_s
           u"\n WHERE EAN.CODEAN = "_s + codigo + outro + u"\n) TABELA"_s;
}

// One transaction lock per code, shared by grade references and barcodes (a reference typed
// here and a barcode typed on another station are the same code); held until the save ends.
// The codes come as a JSON array and are locked one after the other in its order (the step
// after the sort on their place: the lock calls are made in the sorted order).
const QString kTravaCodigos =
    u"SELECT COUNT(*) AS TRAVAS FROM (SELECT PG_ADVISORY_XACT_LOCK(94, HASHTEXT(C.CODIGO))"
    u" FROM JSON_ARRAY_ELEMENTS_TEXT(CAST(:CODIGOS AS JSON)) WITH ORDINALITY AS C(CODIGO, N) ORDER BY C.N) T"_s;

// The transaction locks of the pairs of a list that must be one per pair, in the list's own
// space, in the order of the JSON array of their keys.
const QString kTravaPares =
    u"SELECT COUNT(*) AS TRAVAS FROM (SELECT PG_ADVISORY_XACT_LOCK(CAST(:ESPACO AS INTEGER), HASHTEXT(C.CHAVE))"
    u" FROM JSON_ARRAY_ELEMENTS_TEXT(CAST(:CHAVES AS JSON)) WITH ORDINALITY AS C(CHAVE, N) ORDER BY C.N) T"_s;
// The lock spaces: codes (above), then the lists in this order, every save taking its locks
// space by space and, within a space, by the key's text.
constexpr int kEspacoRefCompra = 95, kEspacoIFO = 96, kEspacoITP = 97;

// The codes a save brings (JSON rows n, codigo, grade), as other products hold them: per code,
// in the order of N, the first saved item of another product holding it (TIPO 1, its name in
// TEXTO), and for a grade reference the other product whose basic reference it is (TIPO 2, the
// product in TEXTO, the reference in REFBAS).
const QString kCodigosGuardados =
    u"SELECT C.N, 1 AS TIPO, R.PRODUTO AS TEXTO, CAST(NULL AS VARCHAR) AS REFBAS\n"_s
    u"  FROM JSON_TO_RECORDSET(CAST(:CODIGOS AS JSON)) AS C(N INTEGER, CODIGO VARCHAR, GRADE BOOLEAN)\n"_s
    u" CROSS JOIN LATERAL ("_s + TextoReferencia(true, u"C.CODIGO"_s) + u"\n LIMIT 1) R\n"_s
    u"UNION ALL\n"_s
    u"SELECT C.N, 2 AS TIPO, "_s + kProduto + u" AS TEXTO, PRO.REFBAS\n"_s
    u"  FROM JSON_TO_RECORDSET(CAST(:CODIGOS AS JSON)) AS C(N INTEGER, CODIGO VARCHAR, GRADE BOOLEAN)\n"_s
    u"  JOIN TT_PRO PRO ON PRO.REFBAS = C.CODIGO\n"_s
    u" WHERE C.GRADE AND NOT (PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT)\n"_s
    u" ORDER BY 1, 2"_s;

// A JSON array's text (values as JSON gives them: texts quoted and escaped).
QString TextoJson(const QJsonArray &valores)
{
    return QString::fromUtf8(QJsonDocument(valores).toJson(QJsonDocument::Compact));
}

const QString kCodigoEmItens = u"O código %1 está em mais de um item deste produto: %2."_s;
const QString kCodigoNoItem = u"O código %1 foi informado mais de uma vez para o item %2."_s;
const QString kRefCompraGuardada =
    u"A referência de compra \"%1\" do fornecedor %2-%3 já está cadastrada para o item %4."_s;
const QString kIFOGuardado = u"O fornecedor %1 já tem impostos para a UF de origem %2 neste produto."_s;
const QString kITPGuardado = u"O insumo %1 já está no índice técnico de produção do item %2."_s;
const QString kDepoisDaCarga = u"Outra estação gravou esta informação depois que o produto foi carregado."_s;
const QString kNadaGravado = u"Nada foi gravado e as alterações continuam na tela."_s;

Field &F(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)); }
bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// Every cached row of a list in view (the removed ones too when asked), its filter off and its
// controls disabled; the list's filter, kinds of rows shown and place come back afterwards.
class TodasAsLinhas {
public:
    TodasAsLinhas(Query &q, bool apagadas) : q_(q), filtrado_(q.Filtered()), atual_(q.RecNo()), apagadas_(apagadas)
    {
        if (q_.Editing())
            q_.Post();
        q_.DisableControls();
        q_.SetFiltered(false);
        if (apagadas_)
            q_.SetUpdateRecordTypes(true, true, true, true);
        q_.First();
    }
    ~TodasAsLinhas()
    {
        try {
            if (apagadas_)
                q_.SetUpdateRecordTypes(true, true, true, false);
            q_.SetFiltered(filtrado_);
            if (atual_ > 0 && !q_.IsEmpty())
                q_.SetRecNo(qMin(atual_, q_.RecordCount()));
        } catch (const std::exception &) {
            // the list stays as the walk left it; nothing else may escape a destructor
        }
        q_.EnableControls();
    }

private:
    Q_DISABLE_COPY_MOVE(TodasAsLinhas)
    Query &q_;
    bool filtrado_;
    int atual_;
    bool apagadas_;
};

// The values of the columns trimmed and joined by "|" (old values: as read).
QString Chave(Query &q, const QStringList &colunas, bool antigos = false)
{
    QStringList partes;
    for (const QString &c : colunas) {
        const Field &f = q.FieldByName(c);
        partes << (antigos ? f.OldValue().toString() : f.AsString()).trimmed();
    }
    return partes.join(u'|');
}

// A grade item of the product as the user knows it: its reference, division and subdivision.
QString NomeItemGrade(Query &grade, const QVariant &cor, const QVariant &tam)
{
    if (!grade.Active())
        return QString();
    TodasAsLinhas todas(grade, false);
    for (; !grade.Eof(); grade.Next())
        if (F(grade, "CODCOR").AsInteger() == cor.toInt() && F(grade, "CODTAM").AsInteger() == tam.toInt()) {
            QStringList nomes;
            for (const char *c : {"DESCOR", "DESTAM"})
                if (!Vazio(F(grade, c)))
                    nomes << F(grade, c).AsString().trimmed();
            const QString ref = u"\""_s + F(grade, "REFPRO").AsString().trimmed() + u"\""_s;
            return nomes.isEmpty() ? ref : ref + u" ("_s + nomes.join(u" - "_s) + u")"_s;
        }
    return cor.toString() + u'/' + tam.toString();
}

// The filter of the lists to one grade item; an item without its division or subdivision
// shows none of their rows.
QString FiltroItem(Query &g)
{
    const bool item = g.Active() && !g.IsEmpty() && !Vazio(F(g, "CODCOR")) && !Vazio(F(g, "CODTAM"));
    if (!item)
        return u"CODCOR = -1 AND CODTAM = -1"_s;
    return u"CODCOR = "_s + QString::number(F(g, "CODCOR").AsInteger()) + u" AND CODTAM = "_s +
           QString::number(F(g, "CODTAM").AsInteger());
}

// The grade item of a row: its division and subdivision.
std::pair<int, int> ItemDaLinha(Query &q)
{
    return {F(q, "CODCOR").AsInteger(), F(q, "CODTAM").AsInteger()};
}

// The cell of the items grid and of the sales references grid.
const QStringList kAbaItens{u"&Grade"_s, u"&Itens"_s, u"gdGrade"_s};
const QStringList kAbaReferenciasVenda{u"&Grade"_s, u"&Referências de Venda"_s, u"gdRefVenda"_s};

// The sales-reference row that holds a code this save brings (the last one holding it), on its
// item.
LugarRecusa lugarDaBarra(Query &r, const QString &codigo)
{
    LugarRecusa lugar{kAbaReferenciasVenda, u"CODEAN"_s, {}};
    if (!r.Active())
        return lugar;
    TodasAsLinhas todas(r, false);
    for (; !r.Eof(); r.Next())
        if (F(r, "CODEAN").AsString().trimmed() == codigo)
            lugar.linha = {{u"CODCOR"_s, F(r, "CODCOR").Value()}, {u"CODTAM"_s, F(r, "CODTAM").Value()},
                           {u"CODEAN"_s, F(r, "CODEAN").Value()}};
    return lugar;
}

void Filtra(Query &q, const QString &filtro, bool soQuandoMuda)
{
    if (soQuandoMuda && q.Filter() == filtro && q.Filtered())
        return;
    q.SetFiltered(false);
    q.SetFilter(filtro);
    q.SetFiltered(true);
}

} // namespace

AoEntrar::AoEntrar(QWidget *controle, std::function<void()> acao) : QObject(controle), acao_(std::move(acao)) {}

bool AoEntrar::eventFilter(QObject *, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn) {
        try {
            acao_();
        } catch (const EAbort &) {
        } catch (...) {
            TfrmProduto::MostraFalhaAoEntrar(std::current_exception());
        }
    }
    return false;
}

// ---------------------------------------------------------------- the grids

void TfrmProduto::criaReferencias()
{
    // sales references: the code and its class, and the bar with "Inclui" and "Exclui"
    DBGrid *rv = ui->gdRefVenda;
    rv->SetSelected({u"CODEAN\t20\tReferência"_s, u"DESEAN\t30\tClasse"_s});
    rv->SetComboColumn(u"DESEAN"_s, {});
    rv->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (nome != u"CODEAN"_s && nome != u"DESEAN"_s)
            return false;
        try {
            Query &r = *dm_->RefVenda;
            // the row the grid started is the user's from the first cell typed
            refVendaOferecida_.reset();
            refVendaEsvaziada_ = false;
            if (!r.Editing())
                r.Edit();
            F(r, nome.toLatin1().constData()).SetValue(valor.toString().isEmpty() ? QVariant() : valor);
            gdRefVendaFieldChanged(nome);
            if (nome == u"CODEAN"_s)
                edCODEANExit(F(r, "CODEAN").AsString());
        } catch (...) {
            MostraFalha(std::current_exception());
        }
        return true;
    };
    auto *barra = new QToolBar(ui->tsRefVenda);
    barra->setObjectName(u"tbRefVenda"_s);
    const auto botao = [this, barra](const char *nome, const QString &texto, std::function<void()> acao) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        barra->addWidget(b);
        connect(b, &QToolButton::clicked, this, [acao = std::move(acao)] {
            try {
                acao();
            } catch (const EAbort &) {
            } catch (...) {
                MostraFalha(std::current_exception());
            }
        });
        return b;
    };
    botao("btInsereRefVen", u"Inclui"_s, [this] { btInsereRefVenClick(); });
    botao("btApagaRefVen", u"Exclui"_s, [this] { btApagaRefVenClick(); });
    if (auto *layout = qobject_cast<QBoxLayout *>(ui->tsRefVenda->layout()))
        layout->insertWidget(0, barra);
    rv->installEventFilter(new AoEntrar(rv, [this] { gdRefVendaEnter(); }));

    criaKit();
    criaSimilares();
}

// ---------------------------------------------------------------- the form of a reference

void TfrmProduto::edCODEANExit(const QString &texto)
{
    if (!texto.trimmed().isEmpty() && !EANValido(texto.trimmed()))
        ExibeMensagem(kNaoEAN, u"Aviso."_s, TipoMensagem::Informacao);
}

bool TfrmProduto::ValidaTipoReferencia(const QString &referencia)
{
    if (referencia.trimmed().isEmpty())
        return true;
    const QString maiusculas = referencia.toUpper();
    const bool letra = std::any_of(maiusculas.begin(), maiusculas.end(),
                                   [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; });
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT PATIPOREF FROM TT_CFG"_s);
    q.Open();
    QString texto;
    if (!q.IsEmpty() && letra) {
        const int tipo = q.Fields(0).AsInteger();
        if (tipo == 1)
            texto = kSoNumerica;
        else if (tipo == 3 && !EANValido(referencia))
            texto = kNumericaOuEAN;
    }
    if (texto.isEmpty())
        return true;
    ExibeMensagem(texto, kAviso, TipoMensagem::Informacao);
    if (dm_->Grade->Editing())
        dm_->Grade->Cancel();
    return false;
}

// ---------------------------------------------------------------- references in use

QString TfrmProduto::VerificaReferenciaEmUso(const QString &refbas, const QString &refpro)
{
    const QString grade = refpro.trimmed(), basica = refbas.trimmed();
    if (grade.isEmpty() && basica.isEmpty())
        return {};
    Query &p = *dm_->Produto;
    const auto doProduto = [&p](Query &q) {
        return p.Active() && !p.IsEmpty() && F(q, "FILMAT").AsString() == F(p, "FILMAT").AsString()
               && F(q, "CODMAT").AsString() == F(p, "CODMAT").AsString();
    };
    const auto abre = [](Query &q, const QString &texto, const QString &referencia) {
        q.SQL().SetText(texto);
        q.ParamByName(u"REFERENCIA"_s).SetAsString(referencia);
        q.Open();
    };
    const auto limpaBasica = [&p] {
        if (!p.Active() || p.IsEmpty())
            return;
        if (!p.Editing())
            p.Edit();
        F(p, "REFBAS").Clear();
    };
    Query q(&SharedDatabase());
    if (!grade.isEmpty()) {
        abre(q, kBasica, grade);
        if (q.IsEmpty() || doProduto(q))
            return {};
        return F(q, "MSG").AsString() + u" já utiliza a referência de grade [ "_s + F(q, "REFBAS").AsString() +
               u" ] como "_s + u"referência básica."_s + kSeparador + u"Utilize outra referência de grade."_s;
    }
    abre(q, kBasica, basica);
    if (!q.IsEmpty()) {
        if (doProduto(q))
            return {};
        const QString texto = F(q, "MSG").AsString() + u" já utiliza a referência básica "_s +
                              F(q, "REFBAS").AsString() + kSeparador + u"Utilize outra referencia básica."_s;
        limpaBasica();
        return texto;
    }
    q.Close();
    abre(q, kDeGrade, basica);
    if (q.IsEmpty() || doProduto(q))
        return {};
    const QString texto = F(q, "MSG").AsString() + u" já utiliza a referência do produto [ "_s +
                          F(q, "REFPRO").AsString() + u" ] ."_s + kSeparador + u"Utilize outra referencia básica."_s;
    limpaBasica();
    return texto;
}

bool TfrmProduto::ReferenciaNaLista(const QString &referencia) const
{
    // what the items hold now, not what they held: a reference typed and then replaced is free
    for (const Query::HeldRow &item : dm_->Grade->HeldRows({u"REFPRO"_s}))
        if (!item.current && item.values.at(0).toString().trimmed() == referencia.trimmed())
            return true;
    return false;
}

QString TfrmProduto::ProdutoComReferencia(const QString &referencia, const QString &filmat, const QString &codmat)
{
    const bool outro = !filmat.isEmpty();
    Query *q = dm_->qrDin_REF;
    q->Close();
    const QString texto = TextoReferencia(outro);
    if (q->SQL().Text() != texto)
        q->SQL().SetText(texto);
    q->ParamByName(u"REFERENCIA"_s).SetAsString(referencia.trimmed());
    if (outro) {
        q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    }
    q->Open();
    const QString produto = q->IsEmpty() ? QString() : q->Fields(0).AsString();
    q->Close();
    return produto;
}

bool TfrmProduto::ValidaReferencia(const QString &referencia, const Query *digitadaEm)
{
    const QString codigo = referencia.trimmed();
    if (codigo.isEmpty())
        return true;
    // the other products' saved items; this product's saved codes only while the screen still
    // holds them as saved (a code deleted or replaced on one item is free for another), the row
    // typed into aside
    Query &p = *dm_->Produto;
    QString produto = ProdutoComReferencia(codigo, F(p, "FILMAT").AsString(), F(p, "CODMAT").AsString());
    const auto guardadoNaTela = [&](Query *q, const char *campo) {
        for (const Query::HeldRow &linha : q->HeldRows({QString::fromLatin1(campo)}))
            if (!(linha.current && q == digitadaEm) && linha.values.at(0).toString().trimmed() == codigo
                && linha.stored.at(0).toString().trimmed() == codigo)
                return true;
        return false;
    };
    if (produto.isEmpty() && (guardadoNaTela(dm_->Grade, "REFPRO") || guardadoNaTela(dm_->RefVenda, "CODEAN")))
        produto = ProdutoComReferencia(codigo);   // the item, as the database names it
    if (produto.isEmpty())
        return true;
    ExibeMensagem(kRepetida + produto, kAviso, TipoMensagem::Aviso);
    return false;
}

// ---------------------------------------------------------------- the grade reference typed

void TfrmProduto::gdGradeReferenciaChanged()
{
    Query &g = *dm_->Grade;
    Field &ref = F(g, "REFPRO");
    bool limpar = false;
    g.DisableControls();
    const int atual = g.RecNo();
    const auto fim = qScopeGuard([&] {
        try {
            if (atual > 0 && atual <= g.RecordCount() && g.RecNo() != atual)
                g.SetRecNo(atual);
            g.EnableControls();
            if (limpar && !Vazio(F(g, "REFPRO"))) {
                if (!g.Editing())
                    g.Edit();
                F(g, "REFPRO").Clear();
                g.Post();
            }
        } catch (...) {
            g.EnableControls();
            MostraFalha(std::current_exception());
        }
    });
    const auto limpa = [&g] {
        if (!g.Editing())
            g.Edit();
        F(g, "REFPRO").Clear();
        g.Post();
    };
    // 2, 3
    const QString referencia = ref.AsString().trimmed();
    if (ref.AsString() != referencia) {
        if (!g.Editing())
            g.Edit();
        ref.SetValue(referencia.isEmpty() ? QVariant() : QVariant(referencia));
    }
    if (referencia.isEmpty())
        return;
    // 4, 5
    if (!EANValido(referencia))
        ExibeMensagem(kNaoEAN, kAviso, TipoMensagem::Informacao);
    if (!ValidaTipoReferencia(referencia))
        return;
    // 6: the list only grows until the next load
    if (ReferenciaNaLista(referencia)) {
        ExibeMensagem(kJaNaLista, kAviso, TipoMensagem::Informacao);
        limpa();
        return;
    }
    referenciasGrade_ << referencia;
    // 7, 8
    const bool repetida = !ValidaReferencia(referencia, &g);
    if (const QString texto = VerificaReferenciaEmUso(QString(), referencia); !texto.isEmpty()) {
        ExibeMensagem(texto, kAviso, TipoMensagem::Informacao);
        limpar = true;
        return;
    }
    // 9
    if (repetida) {
        bool naoGravado = false;
        if (g.Editing())
            g.Post();
        for (g.First(); !g.Eof() && !naoGravado; g.Next())
            naoGravado = Vazio(F(g, "VIRTUAL"));
        g.SetRecNo(atual);
        if (naoGravado) {
            limpa();
            limpar = true;
        } else {
            if (!g.Editing())
                g.Edit();
            ref.SetValue(ref.OldValue());
            g.Post();
        }
        return;
    }
    if (F(g, "CODTAM").IsNull()) {
        CopiaItemAnterior();
        g.Last();
    }
    if (!g.Editing())
        g.Edit();
    F(g, "VIRTUAL").Clear();
    F(g, "FILMAT").SetValue(F(*dm_->Produto, "FILMAT").Value());
    F(g, "CODMAT").SetValue(F(*dm_->Produto, "CODMAT").Value());
    for (const char *c : {"PROMOC", "VOLUNI", "FORLIN", "USABON", "ENVECO"})
        F(g, c).SetValueOverReadOnly(u"F"_s);
    F(g, "PREPSI").SetValueOverReadOnly(u"T"_s);
    for (const char *c : {"QTDBON", "PERTOLREP", "VLRTOLREP", "PERIND"})
        F(g, c).SetValueOverReadOnly(QVariant());
    F(g, "VOLUME").SetValueOverReadOnly(0);
    F(g, "MVACOM").SetValueOverReadOnly(0);
    g.Post();
}

// ---------------------------------------------------------------- sales references

void TfrmProduto::FiltraReferenciasVenda()
{
    const QString filtro = FiltroItem(*dm_->Grade);
    if (dm_->RefVenda->Filter() != filtro)
        retiraReferenciaVendaOferecida();
    Filtra(*dm_->RefVenda, filtro, true);
    // the classes the class column shows and offers
    Query &d = *dm_->D_EAN;
    if (!d.Active())
        return;
    QList<QPair<QString, QVariant>> classes;
    for (d.First(); !d.Eof(); d.Next())
        classes << qMakePair(F(d, "DESEAN").AsString(), QVariant(F(d, "DESEAN").AsString()));
    if (ui->gdRefVenda->ComboItems(ui->gdRefVenda->ColumnIndex(u"DESEAN"_s)) != classes)
        ui->gdRefVenda->SetComboColumn(u"DESEAN"_s, classes);
}

void TfrmProduto::gdRefVendaFieldChanged(const QString &campo)
{
    Query &r = *dm_->RefVenda;
    const QString nome = campo.toUpper();
    if (nome == u"CODEAN"_s) {
        if (!ValidaReferencia(F(r, "CODEAN").AsString(), &r)) {
            if (!r.Editing())
                r.Edit();
            F(r, "CODEAN").SetValue(F(r, "OLD_CODEAN").Value());
            // a new row the refusal left without a code is the screen's, not the user's: it stays
            // for another code and is withdrawn if it gets none
            if (r.RowUpdateStatus() == UpdateStatus::Inserted && Vazio(F(r, "CODEAN"))) {
                refVendaOferecida_ = ItemDaLinha(r);
                refVendaEsvaziada_ = true;
            }
        }
    } else if (nome == u"DESEAN"_s) {
        Query &d = *dm_->D_EAN;
        if (!d.Active())
            d.Open();
        if (d.Locate(u"DESEAN"_s, F(r, "DESEAN").Value()))
            F(r, "USOEAN").SetValue(F(d, "CODTAB").Value());
        else
            F(r, "USOEAN").Clear();
    }
}

// The grid entered (by the user, or by the focus the window gives back as a page changes) on an
// item without sales references starts a row for its first one. The list is filtered to the
// current item first: the focus may come before the page's own filtering, while the list still
// shows the item the grid showed before. The row is posted at once (the grid shows posted rows
// only) and stays an offer until a cell of it is typed or "Inclui" is clicked.
void TfrmProduto::gdRefVendaEnter()
{
    Query &r = *dm_->RefVenda;
    if (!r.Active())
        return;
    FiltraReferenciasVenda();
    if (r.IsEmpty() && !r.Editing()) {
        r.Append();
        r.Post();
        refVendaOferecida_ = ItemDaLinha(r);
        refVendaEsvaziada_ = false;
    }
}

// The row the grid started, left blank, taken away: as its list goes to another item and before
// the save's checks, so no item is left with a row nobody typed.
void TfrmProduto::retiraReferenciaVendaOferecida()
{
    const std::optional<std::pair<int, int>> item = std::exchange(refVendaOferecida_, std::nullopt);
    const bool esvaziada = std::exchange(refVendaEsvaziada_, false);
    Query &r = *dm_->RefVenda;
    if (!item || !r.Active())
        return;
    TodasAsLinhas todas(r, false);
    while (!r.Eof()) {
        if (ItemDaLinha(r) == *item && r.RowUpdateStatus() == UpdateStatus::Inserted && Vazio(F(r, "CODEAN"))
            && (esvaziada || Vazio(F(r, "DESEAN"))))
            r.Delete();
        else
            r.Next();
    }
}

// A new row; while the row the grid started is still an offer, that row is the new one.
void TfrmProduto::btInsereRefVenClick()
{
    Query &r = *dm_->RefVenda;
    refVendaEsvaziada_ = false;
    if (std::exchange(refVendaOferecida_, std::nullopt) && r.RecordCount() == 1) {
        r.First();
        return;
    }
    r.Append();
    r.Post();
}

void TfrmProduto::btApagaRefVenClick()
{
    Query &r = *dm_->RefVenda;
    if (!r.Active() || (r.IsEmpty() && !r.Editing())) {
        ExibeMensagem(kNadaExcluir, kAviso, TipoMensagem::Informacao);
        return;
    }
    r.Delete();
    // an offer is its item's only row: nothing is offered any more
    refVendaOferecida_.reset();
    refVendaEsvaziada_ = false;
}

// ---------------------------------------------------------------- the save's second look

void TfrmProduto::VerificaReferenciasNaGravacao()
{
    TdmProduto &d = *dm_;
    const QString filmat = F(*d.Produto, "FILMAT").AsString(), codmat = F(*d.Produto, "CODMAT").AsString();
    const auto novoOuMudado = [](Query &q, const char *campo) {
        if (q.RowUpdateStatus() == UpdateStatus::Inserted)
            return true;
        const Field &f = F(q, campo);
        return q.RowUpdateStatus() == UpdateStatus::Modified && f.AsString().trimmed() != f.OldValue().toString().trimmed();
    };
    // the codes this save brings, grade references apart (they may not be a basic reference)
    QSet<QString> referencias, barras;
    const auto junta = [&novoOuMudado](Query *q, const char *campo, QSet<QString> &codigos) {
        if (!q->Active())
            return;
        TodasAsLinhas todas(*q, false);
        for (; !q->Eof(); q->Next())
            if (!Vazio(F(*q, campo)) && novoOuMudado(*q, campo))
                codigos.insert(F(*q, campo).AsString().trimmed());
    };
    junta(d.Grade, "REFPRO", referencias);
    junta(d.RefVenda, "CODEAN", barras);
    // a barcode this save brings that another row of the product holds as well, on another item
    // or on the same one: a scan would name two items, or the second row could not be stored
    if (!barras.isEmpty()) {
        QMap<QString, QList<std::pair<QVariant, QVariant>>> itens;   // code -> the items of its rows
        {
            TodasAsLinhas todas(*d.RefVenda, false);
            for (; !d.RefVenda->Eof(); d.RefVenda->Next())
                if (const QString codigo = F(*d.RefVenda, "CODEAN").AsString().trimmed(); barras.contains(codigo))
                    itens[codigo] << std::pair{F(*d.RefVenda, "CODCOR").Value(), F(*d.RefVenda, "CODTAM").Value()};
        }
        for (auto it = itens.cbegin(); it != itens.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            QStringList nomes;
            for (const auto &[cor, tam] : it.value())
                if (const QString nome = NomeItemGrade(*d.Grade, cor, tam); !nomes.contains(nome))
                    nomes << nome;
            throw EReferenciaRepetida(kRepetida + (nomes.size() > 1 ? kCodigoEmItens.arg(it.key(), nomes.join(u", "_s))
                                                                     : kCodigoNoItem.arg(it.key(), nomes.value(0))),
                                      lugarDaBarra(*d.RefVenda, it.key()));
        }
    }
    QStringList codigos = (referencias + barras).values();
    if (codigos.isEmpty())
        return;
    // always in one order: two saves lock their common codes one after the other; all of them
    // in one statement, then every code checked in one select (under the locks, so it sees what
    // a station that held one of them saved)
    std::sort(codigos.begin(), codigos.end());
    QJsonArray travas, linhas;
    for (const QString &codigo : codigos) {
        travas << codigo;
        linhas << QJsonObject{{u"n"_s, int(linhas.size()) + 1}, {u"codigo"_s, codigo},
                              {u"grade"_s, referencias.contains(codigo)}};
    }
    Query trava(&SharedDatabase());
    trava.SQL().SetText(kTravaCodigos);
    trava.ParamByName(u"CODIGOS"_s).SetAsString(TextoJson(travas));
    trava.Open();
    trava.Close();
    Query q(&SharedDatabase());
    q.SQL().SetText(kCodigosGuardados);
    q.ParamByName(u"CODIGOS"_s).SetAsString(TextoJson(linhas));
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.Open();
    // the first code, in their order, that another product holds; for a code, its item first
    if (q.IsEmpty())
        return;
    const QString codigo = codigos.value(F(q, "N").AsInteger() - 1);
    const LugarRecusa lugar = referencias.contains(codigo) ? LugarRecusa{kAbaItens, u"REFPRO"_s, {{u"REFPRO"_s, codigo}}}
                                                           : lugarDaBarra(*d.RefVenda, codigo);
    if (F(q, "TIPO").AsInteger() == 1)
        throw EReferenciaRepetida(kRepetida + F(q, "TEXTO").AsString(), lugar);
    throw EReferenciaRepetida(F(q, "TEXTO").AsString() + u" já utiliza a referência de grade [ "_s +
                                  F(q, "REFBAS").AsString() + u" ] como "_s + u"referência básica."_s + kSeparador +
                                  u"Utilize outra referência de grade."_s,
                              lugar);
}

// ---------------------------------------------------------------- rows one per pair

void TfrmProduto::verificaParNaGravacao(const ParUnico &u)
{
    Query &q = *u.lista;
    if (!q.Active())
        return;
    const auto mudou = [&](const QStringList &colunas) { return Chave(q, colunas) != Chave(q, colunas, true); };
    const auto completo = [&] {
        for (const QString &c : u.par)
            if (Vazio(q.FieldByName(c)))
                return false;
        return true;
    };
    // the stored rows this save removes or moves to another pair, and the pairs it brings
    QSet<QString> saem;
    QMap<QString, QVariantList> pares;   // lock key -> the pair's values as the list holds them
    {
        TodasAsLinhas todas(q, true);
        for (; !q.Eof(); q.Next()) {
            const UpdateStatus status = q.RowUpdateStatus();
            const bool parMudou = status == UpdateStatus::Modified && mudou(u.par);
            if (status == UpdateStatus::Deleted || parMudou)
                saem.insert(Chave(q, u.identidade, true));
            if ((status == UpdateStatus::Inserted || parMudou) && completo()) {
                QVariantList valores;
                for (const QString &c : u.par)
                    valores << q.FieldByName(c).Value();
                pares.insert(Chave(q, u.par), valores);
            }
        }
    }
    if (pares.isEmpty())
        return;
    // in the order of their keys (QMap), so two saves lock their common pairs one after the
    // other, all in one statement; then the stored rows of every pair in one select, under the
    // locks: a pair's values typed as the table's own columns (its row type read from JSON),
    // its place in the list of pairs in PAR.ORDINALITY
    QJsonArray chaves, valores;
    QStringList ordem;   // the pairs' keys by place
    for (auto it = pares.cbegin(); it != pares.cend(); ++it) {
        chaves << it.key();
        QJsonObject par;
        for (int i = 0; i < u.par.size(); ++i)
            par.insert(u.par.at(i).toLower(), QJsonValue::fromVariant(it.value().at(i)));
        valores << par;
        ordem << it.key();
    }
    Query trava(&SharedDatabase());
    trava.SQL().SetText(kTravaPares);
    trava.ParamByName(u"ESPACO"_s).SetAsInteger(u.espaco);
    trava.ParamByName(u"CHAVES"_s).SetAsString(TextoJson(chaves));
    trava.Open();
    trava.Close();
    Query guardada(&SharedDatabase());
    guardada.SQL().SetText(u"SELECT PAR.ORDINALITY AS PAR_N, G.*\n"_s
                           u"  FROM JSON_POPULATE_RECORDSET(CAST(NULL AS "_s + u.tabela +
                           u"), CAST(:PARES AS JSON)) WITH ORDINALITY AS PAR\n"_s
                           u" CROSS JOIN LATERAL ("_s + u.consulta + u") G\n"_s
                           u" ORDER BY 1"_s);
    guardada.ParamByName(u"PARES"_s).SetAsString(TextoJson(valores));
    guardada.Open();
    for (; !guardada.Eof(); guardada.Next()) {
        QStringList identidade;
        for (int i = 0; i < u.identidade.size(); ++i)
            identidade << guardada.Fields(i + 1).AsString().trimmed();
        if (saem.contains(identidade.join(u'|')))
            continue;
        // the list on the row that brings the pair, for the message and the place shown
        const QString chave = ordem.value(guardada.Fields(0).AsInteger() - 1);
        QString texto;
        LugarRecusa lugar = u.lugar;
        {
            TodasAsLinhas todas(q, false);
            for (; !q.Eof() && texto.isEmpty(); q.Next())
                if (Chave(q, u.par) == chave && (q.RowUpdateStatus() == UpdateStatus::Inserted || mudou(u.par))) {
                    texto = u.mensagem(q, guardada);
                    for (const QString &c : u.linha)
                        lugar.linha.insert(c, q.FieldByName(c).Value());
                }
        }
        throw EReferenciaRepetida(texto + kSeparador + (u.depoisDaCarga ? kDepoisDaCarga + u' ' : QString())
                                      + kNadaGravado,
                                  lugar);
    }
}

void TfrmProduto::VerificaUnicosNaGravacao()
{
    TdmProduto &d = *dm_;
    // a supplier's purchase reference names one grade item of any product
    verificaParNaGravacao(
        {d.RefCompra, kEspacoRefCompra, {u"FILFOR"_s, u"CODFOR"_s, u"REFFOR"_s},
         {u"FILMAT"_s, u"SEQUEN"_s, u"FILFOR"_s, u"CODFOR"_s, u"REFFOR"_s}, u"TT_REF"_s,
         u"SELECT REF.FILMAT, REF.SEQUEN, REF.FILFOR, REF.CODFOR, REF.REFFOR, "_s + kNomeItem + u"\n  FROM TT_REF REF"_s +
             u"\n  JOIN "_s + kItens +
             u" ON IPR.FILMAT = REF.FILMAT AND IPR.CODMAT = REF.CODMAT AND IPR.CODCOR = REF.CODCOR AND IPR.CODTAM = REF.CODTAM"
             u"\n WHERE REF.FILFOR = PAR.FILFOR AND REF.CODFOR = PAR.CODFOR AND REF.REFFOR = PAR.REFFOR"_s,
         false, [](Query &linha, Query &guardada) {
             return kRefCompraGuardada.arg(F(linha, "REFFOR").AsString(), F(linha, "FILFOR").AsString().trimmed(),
                                           F(linha, "CODFOR").AsString().trimmed(), F(guardada, "PRODUTO").AsString());
         },
         {{u"&Grade"_s, u"Dados para &Compra"_s, u"ICM"_s}, u"REFFOR"_s, {}},
         {u"CODCOR"_s, u"CODTAM"_s, u"FILFOR"_s, u"CODFOR"_s}});
    // a supplier's taxes per state of origin, once per product
    verificaParNaGravacao({d.qrIFO, kEspacoIFO, {u"FILMAT"_s, u"CODMAT"_s, u"FILFOR"_s, u"CODFOR"_s, u"UF_ORI"_s},
                           {u"CODFIL"_s, u"SEQUEN"_s}, u"TT_IFO"_s,
                           u"SELECT IFO.CODFIL, IFO.SEQUEN FROM TT_IFO IFO WHERE IFO.FILMAT = PAR.FILMAT"
                           u" AND IFO.CODMAT = PAR.CODMAT AND IFO.FILFOR = PAR.FILFOR AND IFO.CODFOR = PAR.CODFOR"
                           u" AND IFO.UF_ORI = PAR.UF_ORI"_s,
                           true, [](Query &linha, Query &) {
                               const QString nome = F(linha, "NOMCLI").AsString().trimmed();
                               return kIFOGuardado.arg(
                                   nome.isEmpty() ? F(linha, "FILFOR").AsString() + u'-' + F(linha, "CODFOR").AsString().trimmed()
                                                  : nome,
                                   F(linha, "UF_ORI").AsString());
                           },
                           {{u"&Produto"_s, u"&Impostos"_s, u"For&necedores"_s, u"gdIFornecedor"_s}, u"UF_ORI"_s, {}},
                           {u"FILFOR"_s, u"CODFOR"_s, u"UF_ORI"_s}});
    // an input once in a grade item's production index
    verificaParNaGravacao({d.qr_Itp, kEspacoITP,
                           {u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"FILINS"_s, u"CODINS"_s, u"CORINS"_s,
                            u"TAMINS"_s},
                           {u"CODFIL"_s, u"SEQUEN"_s}, u"TT_ITP"_s,
                           u"SELECT ITP.CODFIL, ITP.SEQUEN FROM TT_ITP ITP WHERE ITP.FILMAT = PAR.FILMAT"
                           u" AND ITP.CODMAT = PAR.CODMAT AND ITP.CODCOR = PAR.CODCOR AND ITP.CODTAM = PAR.CODTAM"
                           u" AND ITP.FILINS = PAR.FILINS AND ITP.CODINS = PAR.CODINS AND ITP.CORINS = PAR.CORINS"
                           u" AND ITP.TAMINS = PAR.TAMINS"_s,
                           true, [this](Query &linha, Query &) {
                               return kITPGuardado.arg(u"\""_s + F(linha, "REFPRO").AsString().trimmed() + u"\""_s,
                                                       NomeItemGrade(*dm_->Grade, F(linha, "CODCOR").Value(),
                                                                     F(linha, "CODTAM").Value()));
                           },
                           {{u"&Grade"_s, u"Índices Técnicos de Produção-&2"_s, u"gd_Itp"_s}, u"REFPRO"_s, {}},
                           {u"CODCOR"_s, u"CODTAM"_s, u"FILINS"_s, u"CODINS"_s, u"CORINS"_s, u"TAMINS"_s}});
}
