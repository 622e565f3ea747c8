// The list of the price formation screen: its grid and detail tabs, the rules of a typed
// price, profit or markup (each row recalculated by the price calculator with the grid's
// handler detached while the calculator writes), the marks, the suggested prices, the stored
// markup and the zoom.
#include "pricing/ljffmcpr.h"
#include "ui_ljffmcpr.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljdfmcpr.h"
#include "pricing/ljuhelperfpv.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>
#include <memory>
#include <QAction>
#include <QFrame>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;

// Price, profit and markup tests compare values only after this rounding, so what counts is the
// four decimals kept: a price of 0.00001 is zero here and is refused like an empty one.
double R4(double v) { return ArredondaDecimais(v, 4); }

// One grid column. The texts are kept as UTF-8 literals and converted in ConfiguraGrade, where
// editavel is passed inverted and also decides which columns get the disabled color.
struct Coluna {
    const char *campo;
    int largura;
    const char *titulo;
    bool editavel;
    const char *grupo;
};
// The order here is the order of the columns in the grid. An editable number also needs its line
// in kLimitesCelula to have its size checked, and its branch in grdItensFieldChanged if typing it
// must change other fields.
const Coluna kColunas[] = {
    {"ALTERADO", 7, "Aceitar~Preço", true, ""},
    {"FILMAT", 4, "Filial", false, ""},
    {"CODMAT", 6, "Código", false, ""},
    {"REFPRO", 13, "Referência", false, ""},
    {"DESPRE", 14, "Tabela", false, ""},
    {"EDPERLUC", 9, "%~Lucro", true, ""},
    {"EDPRECAL", 11, "Preço", true, ""},
    {"MULTIP", 9, "Multiplicador", false, ""},
    {"EDPREMUL", 11, "Preço com~Multiplicador", true, ""},
    {"ACASUG", 6, "Acatar", true, "Sugestão"},
    {"PRESUG", 10, "Preço", false, "Sugestão"},
    {"MARKUPCAL", 9, "Markup~Calculado", true, ""},
    {"MARKUP", 9, "Markup~Cadastrado", false, ""},
    {"DOCUME", 12, "Documento/~Fornecedor", false, ""},
    {"DESMAT", 20, "Descrição", false, ""},
    {"ESPMAT", 18, "Especificação", false, ""},
    {"ITEDIV", 8, "Divisão", false, ""},
    {"ITESUB", 8, "Subdivisão", false, ""},
    {"FINALIDADE_TPR", 9, "Finalidade", false, ""},
    {"VLRMRK", 10, "Valor de~Markup", false, ""},
    {"PRECOV", 10, "Preço~anterior", false, ""},
    {"UF_TPR", 5, "Estado", false, ""},
    {"RESICM", 7, "%~Icms", false, ""},
    {"ULTELA", 9, "Elasticidade", false, "Elasticidade"},
    {"DIAELA", 7, "Núm. Dias", false, "Elasticidade"},
    {"DESULTELA", 10, "Descrição", false, "Elasticidade"},
};

// The columns the zoom moves out of the grid into its panel.
const char *const kColunasZoom[] = {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB"};

// The detail tabs: per line a caption and up to three fields.
struct Detalhe {
    // Lines with fewer than three fields leave the rest of campos null, and the loop that builds
    // the tab stops at the first null.
    const char *rotulo;
    const char *campos[3];
};
const Detalhe kCompra[] = {
    {"Documento:", {"DOCUME"}},       {"Fornecedor:", {"FILFOR", "CODFOR", "NOMCLI"}},
    {"Entrada:", {"DATOPE"}},          {"Compra:", {"DATCMP"}},
    {"Digitação:", {"ATU_EM"}},        {"Frete:", {"VLRFRE"}},
    {"Seguro:", {"VLRSEG"}},           {"ICMS:", {"ICMCOM"}},
    {"ICMS substituído:", {"VLRSUB"}}, {"IPI:", {"IPICOM"}},
    {"Valor da compra:", {"VLRTOT"}},  {"Desconto:", {"DESCON"}},
    {"Outras taxas:", {"OUTTAX"}},     {"Total líquido:", {"VLRLIQ"}},
};
const Detalhe kItem[] = {
    {"Item:", {"NUMITE"}},          {"Filial:", {"FILMAT"}},      {"Código:", {"CODMAT"}},
    {"Divisão:", {"CODCOR", "ITEDIV"}}, {"Subdivisão:", {"CODTAM", "ITESUB"}},
    {"Quantidade:", {"QTDMOV"}},    {"Valor total:", {"VLRMOV"}}, {"NCM:", {"CODNCM", "DESC_TIPMPB"}},
};
// The position of a line is its row in the tab. ConfiguraDetalhes places the signs and the help
// button by row number (4 for the ICMS, 1 and 2 for the discounts), so moving or inserting a line
// here means changing those numbers too.
const Detalhe kCustoAquisicao[] = {
    {"Valor unitário:", {"VLRUNI", "PARVLR"}},
    {"Desconto:", {"DESITE", "PARDES"}},
    {"Desconto especial:", {"VLRDESESP", "PARDESESP"}},
    {"IPI:", {"VLRIPI", "PARIPI"}},
    {"ICMS da compra (-):", {"VLRICM", "PARICM"}},
    {"ICMS substituído:", {"SUBITE", "PARSUB"}},
    {"Frete:", {"FREITE", "PARFRE"}},
    {"Seguro:", {"SEGITE", "PARSEG"}},
    {"Outras taxas:", {"TAXITE", "PARTAX"}},
    {"PIS/COFINS", {"VLR_PISCOF", "PAR_PISCOF"}},
    {"Custo de aquisição:", {"CUSAQS", "PARAQS"}},
};
const Detalhe kCustoVenda[] = {
    {"PIS:", {"VENPIS", "VLR_VENPIS", "PAR_VENPIS"}},
    {"Cofins:", {"VENCOF", "VLR_VENCOF", "PAR_VENCOF"}},
    {"Contr. Social:", {"PERSOC", "VLRSOC", "PARCTS"}},
    {"Imposto de renda:", {"PERIRE", "VLRIRE", "PARIRE"}},
    {"ICMS da venda:", {"PERIVE", "VLRIVE", "PARIVE"}},
    {"Comissão:", {"PERCOM", "VLRCOM", "PARCOM"}},
    {"Desp. operacional:", {"PEROPE", "VLROPE", "PAROPE"}},
    {"Desp. fixa:", {"PEROPEFIX", "VLROPEFIX"}},
    {"Total:", {"TOTVEN"}},
};
const Detalhe kValoresFinais[] = {
    {"Custo final:", {"CUSFIN"}},
    {"Lucro projetado:", {"PERLUC", "VLRLUC"}},
    {"Preço de venda calculado:", {"PRECAL"}},
    {"Preço de venda atual:", {"EDPRECAL"}},
    {"Diferença de preços de venda:", {"DIFPRE"}},
    {"Lucro atual:", {"EDPERLUC", "LUCATU"}},
};

// The sign shown beside a value of the acquisition cost: the ICMS is taken off; a discount is
// taken off unless its signed value is not negative.
const std::pair<const char *, const char *> kSinais[] = {
    {"VLRICM", ""}, {"DESITE", "DESITE_ORI"}, {"VLRDESESP", "VLRDESESP_ORI"}};

} // namespace

// Meant to run once for the screen: each call connects the scrolled signal again, and MostraLinha
// would then run more than once per row change.
void TfrmFmcPre::ConfiguraGrade()
{
    DBGrid *g = ui->grdItens;
    QStringList lista;
    for (const Coluna &c : kColunas)
        lista << GridColumn{QString::fromUtf8(c.campo), c.largura, QString::fromUtf8(c.titulo), !c.editavel,
                            QString::fromUtf8(c.grupo)}
                     .ToText();
    g->SetDataSet(dm_->qrDin_ItensCompra);
    g->SetSelected(lista);
    g->SetTitleLines(2);
    g->SetAllowInsert(false);
    g->SetAllowDelete(false);
    g->SetSortOnTitleClick(false);
    // These pairs are the stored values the rest of the code compares with: a row is accepted when
    // ALTERADO is "A" and cleared with a space, while ACASUG uses "T" and "F". The two must not be
    // mixed.
    g->SetCheckBoxColumn(u"ALTERADO"_s, u"A"_s, u" "_s);
    g->SetCheckBoxColumn(u"ACASUG"_s, u"T"_s, u"F"_s);
    for (const Coluna &c : kColunas)
        if (!c.editavel)
            g->SetColumnColor(QString::fromUtf8(c.campo), CorDesabilitado());
    // Cell writes go through DefineCampo, so a typed value gets the limit check and the row rules.
    // Recalcula takes this handler off while the calculator writes, otherwise those writes could
    // come back here as if typed.
    g->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        DefineCampo(campo, valor);
        return true;
    };
    connect(dm_->qrDin_ItensCompra, &Query::scrolled, this, [this] { MostraLinha(); });
}

namespace {

// The fields of a detail tab sit in a scrolled area: the tabs take the height they are
// given, the list the rest.
QGridLayout *GradeRolada(QWidget *aba)
{
    // A second call for the same tab returns the grid made by the first. ConfiguraDetalhes depends
    // on this to put the signs into the acquisition tab after its fields are in place.
    if (auto *rolagem = aba->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
        return qobject_cast<QGridLayout *>(rolagem->widget()->layout());
    auto *rolagem = new QScrollArea(aba);
    rolagem->setObjectName(u"sc"_s + aba->objectName());
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget(rolagem);
    auto *grade = new QGridLayout(conteudo);
    // The layout is already on the content widget at this point, as QScrollArea requires: a layout
    // added after setWidget would leave the content invisible.
    rolagem->setWidget(conteudo);
    aba->layout()->addWidget(rolagem);
    return grade;
}

} // namespace

void TfrmFmcPre::ConfiguraDetalhes()
{
    Query *q = dm_->qrDin_ItensCompra;
    // Builds one tab from its table: captions in column 0, fields from column 2 on. Column 1 stays
    // free for the signs of the acquisition cost. Each edit is read-only and bound to the work
    // rows, so it follows the current row by itself.
    const auto monta = [q](QWidget *aba, const Detalhe *linhas, int n) {
        QGridLayout *grade = GradeRolada(aba);
        for (int i = 0; i < n; ++i) {
            grade->addWidget(new QLabel(QString::fromUtf8(linhas[i].rotulo), aba), i, 0);
            for (int j = 0; j < 3 && linhas[i].campos[j]; ++j) {
                const QString campo = QString::fromLatin1(linhas[i].campos[j]);
                auto *e = new DBEdit(aba);
                e->setObjectName(u"ed"_s + campo);
                e->setReadOnly(true);
                e->SetDataField(q, campo);
                PintaCampo(e, false);
                grade->addWidget(e, i, j + 2);
            }
        }
        // The empty row after the last line takes the spare height, which keeps the lines together
        // at the top of the tab.
        grade->setRowStretch(n, 1);
    };
    monta(ui->tsCompra, kCompra, int(std::size(kCompra)));
    monta(ui->tsItem, kItem, int(std::size(kItem)));
    monta(ui->tsCustoAquisicao, kCustoAquisicao, int(std::size(kCustoAquisicao)));
    monta(ui->tsCustoVenda, kCustoVenda, int(std::size(kCustoVenda)));
    monta(ui->tsValoresFinais, kValoresFinais, int(std::size(kValoresFinais)));
    // the signs of the ICMS and the discounts
    QGridLayout *aquisicao = GradeRolada(ui->tsCustoAquisicao);
    // Rows of kCustoAquisicao in the order of kSinais: VLRICM is on row 4, DESITE on row 1 and
    // VLRDESESP on row 2. Both lists are read with the same index and have to change together.
    const int linhas[] = {4, 1, 2};
    for (int i = 0; i < 3; ++i) {
        auto *sinal = new QLabel(ui->tsCustoAquisicao);
        sinal->setObjectName(u"lbSinal"_s + QString::fromLatin1(kSinais[i].first));
        aquisicao->addWidget(sinal, linhas[i], 1);
    }
    auto *desesp = new QToolButton(ui->tsCustoAquisicao);
    desesp->setObjectName(u"bt_DESESP"_s);
    desesp->setText(u"?"_s);
    // Row 2 is the special discount. Its two fields take columns 2 and 3, so the button lands just
    // to their right.
    aquisicao->addWidget(desesp, 2, 4);
    connect(desesp, &QToolButton::clicked, this, [] {
        ExibeMensagem(u"% de Desconto/Acréscimo financeiro especial para formação de preço de venda."_s, kAviso,
                      TipoMensagem::Informacao);
    });
    auto *observacao = new QPlainTextEdit(ui->tsObservacao);
    observacao->setObjectName(u"edOBSERV"_s);
    observacao->setReadOnly(true);
    // The tab's layout has to be a grid: for any other kind the cast gives null and this call
    // would crash.
    qobject_cast<QGridLayout *>(ui->tsObservacao->layout())->addWidget(observacao, 0, 0);
}

void TfrmFmcPre::ConfiguraMenus()
{
    pm_Salvar = new QMenu(this);
    pm_Salvar->setObjectName(u"pm_Salvar"_s);
    // Caption, object name, and the two flags handed to ProgramaPrecos: whether the markup and
    // whether the profit are updated along with the prices.
    const std::tuple<const char *, const char *, bool, bool> itens[] = {
        {"Programar", "Programar1", false, false},
        {"Programar (Markup)", "ProgramarMarkup1", true, false},
        {"Programar (% Lucro)", "ProgramarLucro1", false, true},
        {"Programar (Markup e % Lucro)", "ProgramarMarkupLucro1", true, true},
    };
    for (const auto &[texto, nome, markup, lucro] : itens) {
        QAction *a = pm_Salvar->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nome));
        // The flags are copied into the lambda because the table is local to this method and is
        // gone by the time an action is triggered. The mark menus below copy their column and mode
        // for the same reason.
        connect(a, &QAction::triggered, this, [this, markup = markup, lucro = lucro] { ProgramaPrecos(markup, lucro); });
    }
    ui->btOk->setMenu(pm_Salvar);

    const std::tuple<QToolButton *, Marcacao, const char *, const char *> marcas[] = {
        {ui->bt_Marcar, Marcacao::Marca, "Marcar", "Marcar"},
        {ui->bt_Desmarcar, Marcacao::Desmarca, "Desmarcar", "Desmarcar"},
        {ui->bt_Inverter, Marcacao::Inverte, "Inverter seleção", "Inverter"},
    };
    for (const auto &[botao, modo, verbo, nome] : marcas) {
        auto *menu = new QMenu(botao);
        menu->setObjectName(u"pm_"_s + QString::fromLatin1(nome));
        for (const auto &[coluna, titulo, sufixo] :
             {std::tuple{u"ALTERADO"_s, u"Aceitar Preço"_s, u"Aceitar"_s}, std::tuple{u"ACASUG"_s, u"Acatar"_s, u"Acatar"_s}}) {
            const QString texto = QString::fromUtf8(verbo) == u"Inverter seleção"_s
                                      ? u"Inverter seleção da coluna '%1'"_s.arg(titulo)
                                      : u"%1 itens da coluna '%2'"_s.arg(QString::fromUtf8(verbo), titulo);
            QAction *a = menu->addAction(texto);
            a->setObjectName(QString::fromLatin1(nome) + sufixo);
            connect(a, &QAction::triggered, this, [this, coluna = coluna, modo = modo] { Marca(coluna, modo); });
        }
        // the menu opens where the mouse is
        connect(botao, &QToolButton::clicked, this, [menu] { menu->popup(QCursor::pos()); });
    }
}

// ---------------------------------------------------------------- the recalculation

FpvContext TfrmFmcPre::Contexto()
{
    // Built anew for each recalculation, so a change to UsaMPBem, PisCofinsSemICMS or Relogio
    // counts from the next row on. The classifier is only lent: mpbem_ keeps the ownership.
    FpvContext c;
    c.Itens = dm_->qrDin_ItensCompra;
    c.MPBem = mpbem_.get();
    c.UsaMPBem = UsaMPBem;
    c.PisCofinsSemICMS = PisCofinsSemICMS;
    c.Cfg = dm_->qr_cfg;
    c.PrePsi = dm_->qr_PrePsi;
    c.Relogio = Relogio;
    return c;
}

// Recalculates the current row and returns whether the calculator accepted it. The callers here
// use three fixed pairs: 0 with 6 after a price, 1 with 5 after a profit, 2 with 3 after a markup.
// The field the calculation starts from must already be written in the row.
bool TfrmFmcPre::Recalcula(quint8 modo, quint8 saidas)
{
    // the grid's handler is detached while the calculator writes the row, also on an error
    DBGrid *g = ui->grdItens;
    auto handler = std::exchange(g->OnCellWrite, nullptr);
    // Declared after handler, so it runs while handler still exists and moves the function back
    // into the grid on every way out.
    const auto religa = qScopeGuard([g, &handler] { g->OnCellWrite = std::move(handler); });
    if (!dm_->qr_cfg->Active())
        dm_->qr_cfg->Open();
    const bool calculou = THelperFPV::Recalcula(Contexto(), modo, saidas);
    // the row remembers a refused recalculation until one is accepted: it is not programmed
    Query &q = ItensCompra();
    if (Field *recusado = q.FindField(u"CALCULO_RECUSADO"_s)) {
        const QString valor = calculou ? u"F"_s : u"T"_s;
        // The flag is written only when it changes, which spares an edit and a post on most
        // recalculations. If the caller was already editing, the row stays open and the caller
        // posts it; otherwise the edit opened here is closed here.
        if (recusado->AsString() != valor) {
            const bool editava = q.Editing();
            if (!editava)
                q.Edit();
            recusado->SetAsString(valor);
            if (!editava)
                q.Post();
        }
    }
    return calculou;
}

namespace {

// The editable numbers and the limit of the column each one is kept in (numeric(p, 4)):
// the price and the multiplied price go to the programmed price, the profit and the markup
// to the price row's.
struct LimiteCelula {
    const char *campo;
    const char *titulo;
    int precisao;
};
const LimiteCelula kLimitesCelula[] = {
    {"EDPRECAL", "Preço", 15},
    {"EDPREMUL", "Preço com Multiplicador", 15},
    {"EDPERLUC", "% Lucro", 9},
    {"MARKUPCAL", "Markup Calculado", 9},
};

// The refusal of a typed number beyond its column (empty when it fits).
QString ForaDoLimite(const QString &campo, const QVariant &valor)
{
    // An emptied cell has no number to measure and passes. Fields not listed in kLimitesCelula
    // pass as well, at the end.
    if (!valor.isValid() || valor.isNull())
        return QString();
    for (const LimiteCelula &l : kLimitesCelula) {
        if (campo.compare(QLatin1String(l.campo), Qt::CaseInsensitive) != 0)
            continue;
        // Four of the digits are decimals, so a precision of 9 leaves five before the point: the
        // limit is 100000 and the message shows 99,999.9999 as the maximum, in the program's
        // number format. The value is rounded before the test because 99999.99999 fits as typed
        // but would become 100000.0000 when kept. Infinite values and NaN are refused too.
        const double limite = std::pow(10.0, l.precisao - 4);
        const double v = valor.toDouble();
        if (std::isfinite(v) && std::fabs(R4(v)) < limite)
            return QString();
        const QString maximo = FormatFloat(u"#,##0.0000"_s, limite - 0.0001);
        return u"O valor informado em \"%1\" está fora do limite permitido (de -%2 a %2)."_s.arg(
            QString::fromUtf8(l.titulo), maximo);
    }
    return QString();
}

} // namespace

// The way in for a typed cell: convert, check the limit, write the field, apply the row rules
// through grdItensFieldChanged, then post. An exception on the way cancels the edit still open and
// is shown to the user.
void TfrmFmcPre::DefineCampo(const QString &campo, const QVariant &valor)
{
    Query &q = ItensCompra();
    if (!q.Active() || q.IsEmpty())
        return;
    try {
        Field &f = q.FieldByName(campo);
        // a typed number as the grid read it through the field (exact text), kept as a double
        QVariant guardado = valor;
        // Empty text becomes null and not zero, so clearing a cell differs from typing 0 in it.
        if (f.IsNumeric() && valor.typeId() == QMetaType::QString)
            guardado = valor.toString().isEmpty() ? QVariant() : QVariant(valor.toDouble());
        // a number its column cannot keep is refused as typed: the cell keeps its value
        if (const QString recusa = ForaDoLimite(campo, guardado); !recusa.isEmpty()) {
            // The refusal comes before Edit, so the row is untouched and there is nothing to
            // cancel; the repaint brings the old value back into the cell.
            ExibeMensagem(recusa, kAviso, TipoMensagem::Aviso);
            ui->grdItens->viewport()->update();
            return;
        }
        if (!q.Editing())
            q.Edit();
        f.SetValue(guardado);
        grdItensFieldChanged(campo);
        // The row may be closed already: the ALTERADO rule posts it before walking over the other
        // rows.
        if (q.Editing())
            q.Post();
    } catch (const std::exception &e) {
        if (q.Editing())
            q.Cancel();
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
    ui->grdItens->viewport()->update();
    MostraLinha();
}

// Applies the rules of a field whose new value is already in the current row. The row may still be
// in edit afterwards, so the caller has to post it; DefineCampo and Percorre both do.
void TfrmFmcPre::grdItensFieldChanged(const QString &campo)
{
    Query &q = ItensCompra();
    const QString nome = campo.toUpper();
    Field &preco = q.FieldByName(u"EDPRECAL"_s);
    if (nome == u"EDPRECAL"_s) {
        // A negative price is not refused separately: -5 becomes 0, fails the test below and ends
        // with the message and the restored row.
        if (preco.AsFloat() < 0)
            preco.SetAsFloat(0);
        if (R4(preco.AsFloat()) > 0) {
            if (!Recalcula(0, 6))
                RestauraLinha();
        } else {
            ExibeMensagem(u"Informe preço maior que zero."_s, kAviso, TipoMensagem::Aviso);
            RestauraLinha();
        }
    } else if (nome == u"EDPERLUC"_s) {
        // A profit refused (the calculator's message shown) or giving no price never stays
        // beside the old price: the stored profit comes back, recalculated.
        const bool calculou = Recalcula(1, 5);
        // The message is shown only when the calculation went through but gave no price; after a
        // refusal the user has already seen the calculator's own. PERLUC holds the stored profit
        // and EDPERLUC the typed one, so copying the first over the second and recalculating
        // brings price and profit back into step.
        if (!calculou || !(R4(preco.AsFloat()) > 0)) {
            if (calculou)
                ExibeMensagem(u"Não é possível calcular preço com essa margem de lucro.\r\n"
                              u"As alterações neste registro serão desfeitas."_s,
                              kAviso, TipoMensagem::Aviso);
            q.FieldByName(u"EDPERLUC"_s).SetValue(q.FieldByName(u"PERLUC"_s).Value());
            Recalcula(1, 5);
        }
    } else if (nome == u"MARKUPCAL"_s) {
        // The column limit lets a markup go up to 99999.9999, so this is where 100 and above is
        // stopped. The test is on the rounded value: 99.99999 counts as 100.
        if (R4(q.FieldByName(u"MARKUPCAL"_s).AsFloat()) >= 100) {
            ExibeMensagem(u"Não foi possível calcular preço para esse markup."_s, kAviso, TipoMensagem::Aviso);
            RestauraLinha();
        } else if (!Recalcula(2, 3)) {
            // the calculator refused with its message (a price not above zero: kMsgMarkupPrecoZero)
            RestauraLinha();
        }
    } else if (nome == u"ACASUG"_s) {
        Field &acasug = q.FieldByName(u"ACASUG"_s);
        // A tick stays only if the product takes psychological prices and there is a suggestion;
        // otherwise it is taken back with its reason. Removing a tick needs no check.
        if (acasug.AsString() == u"T"_s) {
            if (q.FieldByName(u"PREPSI"_s).AsString() != u"T"_s) {
                acasug.SetAsString(u"F"_s);
                ExibeMensagem(u"O produto selecionado não aceita preço psicológico."_s, kAviso, TipoMensagem::Aviso);
            } else if (q.FieldByName(u"PRESUG"_s).IsNull()) {
                acasug.SetAsString(u"F"_s);
                ExibeMensagem(u"Não há sugestão para o item selecionado."_s, kAviso, TipoMensagem::Aviso);
            }
        }
    } else if (nome == u"ALTERADO"_s) {
        if (q.Editing())
            q.Post();
        DesmarcaOutrosDocumentos();
    }
}

// Brings the row back to its stored markup when the price origin is "M", or to its stored profit
// otherwise, and recalculates from there. An accepted recalculation also sets CALCULO_RECUSADO
// back to "F". A refused one is not tried again, so this can't loop. It opens the edit if needed
// and leaves the post to the caller.
void TfrmFmcPre::RestauraLinha()
{
    Query &q = ItensCompra();
    if (!q.Editing())
        q.Edit();
    if (ui->cbOrigemPreco->currentData().toString() == u"M"_s) {
        q.FieldByName(u"MARKUPCAL"_s).SetValue(q.FieldByName(u"MARKUP"_s).Value());
        Recalcula(2, 3);
    } else {
        q.FieldByName(u"EDPERLUC"_s).SetValue(q.FieldByName(u"PERLUC"_s).Value());
        Recalcula(1, 5);
    }
}

// Clears both marks and restores the stored values of the current row. The marks are written
// straight to the fields, so neither the checks on ACASUG nor the walk over other documents runs.
void TfrmFmcPre::DesfazLinha()
{
    Query &q = ItensCompra();
    if (!q.Active() || q.IsEmpty())
        return;
    try {
        q.Edit();
        q.FieldByName(u"ALTERADO"_s).SetAsString(u" "_s);
        q.FieldByName(u"ACASUG"_s).SetAsString(u"F"_s);
        RestauraLinha();
        if (q.Editing())
            q.Post();
    } catch (const std::exception &e) {
        if (q.Editing())
            q.Cancel();
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
    ui->grdItens->viewport()->update();
}

// Calls can nest: Marca runs inside one and DesmarcaOutrosDocumentos opens another through
// Percorre. The inner QSignalBlocker gives back the blocked state it found, so the inner scrolled
// signal is swallowed and the row is displayed only when the outermost call ends.
void TfrmFmcPre::Congelado(const std::function<void()> &acao)
{
    Query &q = ItensCompra();
    q.DisableControls();
    // Held by pointer so that the guard can release it early. As a plain local it would outlive
    // the guard, and the scrolled signal emitted there would still be blocked.
    auto bloqueio = std::make_unique<QSignalBlocker>(&q);
    restaurando_ = true;
    const auto solta = qScopeGuard([this, &q, &bloqueio] {
        // The flag and the blocker go first: with either still on, the final scrolled signal would
        // not refresh the row display.
        restaurando_ = false;
        bloqueio.reset();
        q.EnableControls();
        if (q.Active())
            Q_EMIT q.scrolled();
    });
    acao();
}

// Runs the action on every row with the grid frozen, and returns to the row that was current.
void TfrmFmcPre::Percorre(const std::function<void(Query &)> &acao)
{
    Query &q = ItensCompra();
    if (!q.Active() || q.IsEmpty())
        return;
    if (q.Editing())
        q.Post();
    const int atual = q.RecNo();
    Congelado([&] {
        // This guard sits inside the frozen action, so the cursor is back on its row before
        // Congelado emits scrolled, and the details shown belong to the row the user was on.
        const auto volta = qScopeGuard([&q, atual] {
            if (q.Editing())
                q.Post();
            q.SetRecNo(atual);
        });
        // The action may leave its row in edit, since the loop posts it. It must not leave the
        // cursor on another row, because Next goes on from wherever it stands.
        for (q.First(); !q.Eof(); q.Next()) {
            acao(q);
            if (q.Editing())
                q.Post();
        }
    });
}

// Keeps one purchase document accepted per grade item and price table. If an item is accepted from
// document 10 and then from document 20, the mark of document 10 is removed; other rows of
// document 20 keep theirs.
void TfrmFmcPre::DesmarcaOutrosDocumentos()
{
    Query &q = ItensCompra();
    if (q.Editing())
        q.Post();
    const char *chave[] = {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILPRE", "CODPRE"};
    QVariantList valores;
    // Key, document and row number are read before the walk, because the walk moves the cursor and
    // the current row's fields then show other rows.
    for (const char *c : chave)
        valores << q.FieldByName(QString::fromLatin1(c)).Value();
    const QVariant documento = q.FieldByName(u"DOCUME"_s).Value();
    const int atual = q.RecNo();
    Percorre([&](Query &r) {
        if (r.RecNo() == atual || r.FieldByName(u"DOCUME"_s).Value() == documento
            || r.FieldByName(u"ALTERADO"_s).AsString() != u"A"_s)
            return;
        for (int i = 0; i < int(std::size(chave)); ++i)
            if (r.FieldByName(QString::fromLatin1(chave[i])).Value() != valores[i])
                return;
        r.Edit();
        r.FieldByName(u"ALTERADO"_s).SetAsString(u" "_s);
    });
}

void TfrmFmcPre::Marca(const QString &coluna, Marcacao modo)
{
    Query &q = ItensCompra();
    if (!q.Active() || q.IsEmpty())
        return;
    const int atual = q.RecNo();
    if (q.Editing())
        q.Post();
    Congelado([&] {
    // Puts the cursor back before the list is unfrozen, also when a row fails.
    const auto volta = qScopeGuard([&q, atual] { q.SetRecNo(atual); });
    if (coluna == u"ALTERADO"_s) {
        // the rows marked before, by grade item, table and document
        const auto chave = [](Query &r) {
            QStringList k;
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILPRE", "CODPRE", "DOCUME"})
                k << r.FieldByName(QString::fromLatin1(c)).AsString();
            return k.join(u'|');
        };
        // Inverting is decided on the marks as they were at the start. Take one item in documents
        // X, unmarked, and Y, marked: X gets marked, which clears Y through
        // DesmarcaOutrosDocumentos. When Y is reached it looks unmarked, but the set still holds
        // it, so it stays clear. Judged by its present mark it would be marked again and X would
        // lose its own.
        QSet<QString> marcadas;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(u"ALTERADO"_s).AsString() == u"A"_s)
                marcadas.insert(chave(q));
        // Goes by row number, counted from 1, because DesmarcaOutrosDocumentos makes its own pass
        // over the same query inside this loop; the next step then does not depend on where the
        // cursor was left.
        for (int i = 1; i <= q.RecordCount(); ++i) {
            q.SetRecNo(i);
            const bool marcada = q.FieldByName(u"ALTERADO"_s).AsString() == u"A"_s;
            bool nova = marcada;
            if (modo == Marcacao::Marca)
                nova = true;
            else if (modo == Marcacao::Desmarca)
                nova = false;
            else
                nova = !marcadas.contains(chave(q));
            if (nova == marcada)
                continue;
            q.Edit();
            q.FieldByName(u"ALTERADO"_s).SetAsString(nova ? u"A"_s : u" "_s);
            q.Post();
            DesmarcaOutrosDocumentos();
        }
    } else {
        for (q.First(); !q.Eof(); q.Next()) {
            // The same condition as for a single tick in grdItensFieldChanged, but rows without a
            // usable suggestion are passed over without a message. Marking keeps the ticks already
            // there, and unmarking uses the false that nova starts with.
            const bool sugestao = q.FieldByName(u"PREPSI"_s).AsString() == u"T"_s && !q.FieldByName(u"PRESUG"_s).IsNull();
            const bool acatada = q.FieldByName(u"ACASUG"_s).AsString() == u"T"_s;
            bool nova = false;
            if (modo == Marcacao::Marca)
                nova = sugestao || acatada;
            else if (modo == Marcacao::Inverte)
                nova = !acatada && sugestao;
            if (nova != acatada) {
                q.Edit();
                q.FieldByName(u"ACASUG"_s).SetAsString(nova ? u"T"_s : u"F"_s);
                q.Post();
            }
        }
    }
    });
    ui->grdItens->viewport()->update();
}

void TfrmFmcPre::AplicaSugestao()
{
    bool aplicou = false;
    try {
        Percorre([&](Query &q) {
            if (q.FieldByName(u"ACASUG"_s).AsString() == u"T"_s && q.FieldByName(u"PREPSI"_s).AsString() == u"T"_s
                && !q.FieldByName(u"PRESUG"_s).IsNull()) {
                aplicou = true;
                const QVariant sugestao = q.FieldByName(u"PRESUG"_s).Value();
                q.Edit();
                q.FieldByName(u"EDPREMUL"_s).SetValue(sugestao);
                // With a multiplier of 1 the suggestion is also the plain price, so a suggestion
                // of 19.90 goes to EDPRECAL as well and the row is recalculated as if it had been
                // typed. With another multiplier only the multiplied price receives it.
                if (q.FieldByName(u"MULTIP"_s).AsFloat() == 1) {
                    q.FieldByName(u"EDPRECAL"_s).SetValue(sugestao);
                    grdItensFieldChanged(u"EDPRECAL"_s);
                }
            }
            // Every row loses its tick, applied or not, so the same suggestion isn't taken twice.
            // The recalculation may have closed the edit or the row may never have been opened,
            // hence the check.
            if (!q.Editing())
                q.Edit();
            q.FieldByName(u"ACASUG"_s).SetAsString(u"F"_s);
        });
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
    ui->grdItens->viewport()->update();
    if (!aplicou)
        ExibeMensagem(u"Não existem itens com preços sugeridos selecionados."_s, kAviso, TipoMensagem::Aviso);
}

void TfrmFmcPre::btLeMarkupClick()
{
    if (ExibeMensagem(u"Deseja atualizar o markup cadastrado para todos os itens selecionados?"_s, windowTitle(),
                      TipoMensagem::Pergunta)
        != 6)
        return;
    try {
        Percorre([this](Query &q) {
            // The selected items of the question are the rows with "Aceitar Preço" marked.
            if (q.FieldByName(u"ALTERADO"_s).AsString() != u"A"_s)
                return;
            q.Edit();
            q.FieldByName(u"MARKUPCAL"_s).SetValue(q.FieldByName(u"MARKUP"_s).Value());
            // Calls the calculator directly, without the limit of 100 and the restore that follow
            // a typed markup. A refusal is left on the row in CALCULO_RECUSADO.
            Recalcula(2, 3);
        });
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
    ui->grdItens->viewport()->update();
}

void TfrmFmcPre::btZoomClick()
{
    zoom_ = !zoom_;
    DBGrid *g = ui->grdItens;
    for (const char *c : kColunasZoom) {
        // The columns are looked up by field name, and one that is not in the grid is skipped.
        const int coluna = g->ColumnIndex(QString::fromLatin1(c));
        if (coluna >= 0)
            g->setColumnHidden(coluna, zoom_);
    }
    ui->pnZoom->setVisible(zoom_);
    ui->btZoom->setToolTip(zoom_ ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    MostraLinha();
}

void TfrmFmcPre::MostraLinha()
{
    // While Congelado runs, the cursor passes over many rows; the display waits for the scrolled
    // signal sent at its end.
    if (restaurando_)
        return;
    Query &q = ItensCompra();
    ui->pnZoom->clear();
    // Found by the name given in ConfiguraDetalhes, as are the sign labels below; until that
    // method has run the search gives null, so the result is tested before use.
    auto *observacao = findChild<QPlainTextEdit *>(u"edOBSERV"_s);
    if (!q.Active() || q.IsEmpty()) {
        ui->lbSubFed->clear();
        if (observacao)
            observacao->clear();
        return;
    }
    for (const char *c : kColunasZoom)
        ui->pnZoom->addItem(q.FieldByName(QString::fromLatin1(c)).AsString());
    ui->lbSubFed->setText(q.FieldByName(u"SUBFED"_s).AsString() == u"T"_s
                              ? u"Produto sobre o Regime de Substituição Federal"_s
                              : QString());
    if (observacao)
        observacao->setPlainText(RTFParaTextoEdicao(q.FieldByName(u"OBSERV"_s).AsString()));
    for (const auto &[campo, sinalizado] : kSinais) {
        auto *rotulo = findChild<QLabel *>(u"lbSinal"_s + QString::fromLatin1(campo));
        if (!rotulo)
            continue;
        // An empty second name means a fixed minus, as for the ICMS. For a discount the signed
        // field decides: -3 shows a red (-), while 0 or 3 shows (+).
        const bool menos = !*sinalizado || q.FieldByName(QString::fromLatin1(sinalizado)).AsFloat() < 0;
        rotulo->setText(menos ? u"(-)"_s : u"(+)"_s);
        rotulo->setStyleSheet(menos ? u"color: red;"_s : QString());
    }
}
