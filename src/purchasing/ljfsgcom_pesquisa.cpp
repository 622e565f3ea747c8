// The suggestion dialog's search: the checks of the filters in their order, the settings
// record, the statement opened under the limit of long statements, shown as it runs and
// stoppable with Esc or "Cancelar", the result's titles,
// formats and editable cells, and the views of the result (detail strip, history, the rows
// above zero, tracking signal in bold, the stock position).
#include "purchasing/ljfsgcom.h"
#include "ui_ljfsgcom.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stoppable.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljusugcom_sql.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Positions of the three filter tabs. A refused check passes one of them to recusa, so mostraAba
// can open the tab that holds the field at fault.
constexpr int AbaSugestao = 0;
constexpr int AbaProdutos = 1;
constexpr int AbaOutros = 2;
// Both the value of comparativo_ for this comparison and its position in TextosComparativo().
// Choosing it skips the stock-until date of check 3 and brings in the balance and supplier rules
// of check 8.
constexpr int ComparativoEstoqueMaximo = 6;
constexpr int PermissaoUltimoPreco = 410;
// A QDateEdit has no empty state, so 1 January 1900 stands for "not filled in". That day therefore
// cannot be used as a real filter date.
const QDate kDataVazia(1900, 1, 1);
const QString kAviso = u"Aviso"_s;
// Footer sums show two decimals, while the summed cells above them are formatted with four.
const QString kFormatoRodape = u"#,##0.00"_s;

bool Vazia(const QDateEdit *d) { return d->date() == kDataVazia; }

// "HH:MM" typed with ":00" appended; invalid when it is not a time of the day.
QTime Hora(const QLineEdit *e)
{
    // "08:30" is read as 08:30:00, while an empty field or "25:00" gives an invalid QTime that the
    // caller has to test. The seconds are zero, so a caller that needs the end of the minute adds
    // them itself.
    return QTime::fromString(e->text().trimmed() + u":00"_s, u"HH:mm:ss"_s);
}

// A number typed the way the store writes it ("12,5", "1.234,50"), read as every typed number is
// read (Field::ReadNumber).
bool Numero(const QString &texto, double &valor)
{
    // valor is overwritten even when the text is not a number, so callers must look at the
    // returned flag before using it.
    bool ok = false;
    valor = Field::ReadNumber(texto, &ok).toDouble();
    return ok;
}

// A supplier order limit typed: the whole number 0 to 9999 read from it (Field::TypedNumber),
// refused naming the limit by its title.
QString OrdemFornecedor(const QLineEdit *e, const QString &titulo)
{
    // A refusal leaves here as an EFieldValueError. validaFiltros catches it separately for each
    // limit, so that it knows which of the two fields gets the focus.
    return Field::TypedNumber(e->text(), titulo, FieldType::Integer, 0, 9999).toString();
}

// The result grid's columns, in order: field and title ("~" breaks the title).
const QList<std::pair<const char *, const char *>> &ColunasResultado()
{
    // The order here is the order in the grid. preparaResultado skips a field the statement did
    // not return, so a column may be listed here that some searches lack. The titles of the
    // monthly sales, totals, sale prices and classes are defaults that preparaResultado replaces.
    // Names are read as Latin-1 and titles as UTF-8.
    static const QList<std::pair<const char *, const char *>> c{
        {"FILIAL", "Filial"}, {"REFPRO", "Referência"}, {"DESMAT", "Descrição"}, {"ESPMAT", "Especificação"},
        {"DESMAR", "Marca"}, {"ITEDIV", "Divisão"}, {"ITESUB", "Subdivisão"}, {"QTDEST", "Saldo"},
        {"QTDESTDEP", "Saldo~Depósito"}, {"QTDPEN", "Pedidos~Pendentes"}, {"RESERV", "Reservas"},
        {"RESERVDEP", "Reservas~Depósito"}, {"SALREA", "Saldo~Real"}, {"SALPED", "Saldo Real~com Pedido"},
        {"SALREADEP", "Saldo Real~Depósito"}, {"NECESS", "Necessidade"}, {"NECESS_DISP", "Necessidade~Disponível"},
        {"CRESCI", "Crescimento"}, {"SUGVEN", "Sugestão~(Unid.Venda)"}, {"QTDENC", "A Encomendar"},
        {"UNIVEN", "Unidade~Venda"}, {"SUGCOM", "Sugestão~(Unid.Compra)"}, {"QTDEMB", "Conteúdo~da Embalagem"},
        {"UNICOM", "Unidade~Compra"}, {"QTDREP", "Qtdade~Reposição"}, {"PRECOM", "Último~Preço"},
        {"ICMCOM", "% ICMS última~Compra/Pedido"}, {"IPICOM", "% IPI última~Compra/Pedido"},
        {"VALCON", "Fator de~Conversão"}, {"PTOPED", "Ponto de~Pedido"}, {"QTDMIN", "Qtdade~Mínima"},
        {"QTDMAX", "Estoque~Gôndola"}, {"GIREST", "Giro de~Estoque"}, {"VENDA01", "a 1 Meses"},
        {"VENDA02", "a 2 Meses"}, {"VENDA03", "a 3 Meses"}, {"VENDA04", "a 4 Meses"}, {"VENDA05", "a 5 Meses"},
        {"VENDA06", "a 6 Meses"}, {"VENDA07", "a 7 Meses"}, {"VENDA08", "a 8 Meses"}, {"VENDA09", "a 9 Meses"},
        {"VENDA10", "a 10 Meses"}, {"VENDA11", "a 11 Meses"}, {"VENDA12", "a 12 Meses"},
        {"VENDA13", "a 13 Meses"}, {"TOTVEN", "Total das~Vendas"}, {"MEDVEN", "Média Mensal das~Vendas"},
        {"NUMVEN", "Número de~Vendas"}, {"VENPER", "Vendas no~Período avaliado"},
        {"MEDPERAVA", "Média Diária de Vendas~no Período Avaliado"}, {"DIASAV", "Dias~Avaliados"},
        {"TMPEST", "Sem Pedido"}, {"TMPEST2", "Com Pedido"}, {"DATINI", "Data da 1ª Movimentação~no Período"},
        {"TRASIG", "Tracking Signal"}, {"DATAVAINI", "Data Inicial"}, {"DATAVAFIM", "Data Final"},
        {"DATEST", "Manter Estoque~Até"}, {"MEDENT", "Tempo de~ressuprimento"},
        {"DP_ENT", "Desvio padrão~do recebimento "}, {"ESTSEG", "Estoque de~Segurança"},
        {"FATNIV", "Fator de~Serviço"}, {"PRAZO_COMPRA_ABCXYZ", "Prazo de Compra~ABCXYZ"},
        {"LOTCOM", "Lote~de Compra"}, {"PTOPEDMAX", "Quantidade~Máxima"},
        {"QTDMINVEN", "Quantidade Mínima~Vendida por Dia"}, {"QTDMAXVEN", "Quantidade Máxima~Vendida por Dia"},
        {"QTDTOTVEN", "Quantidade Total~Vendida"}, {"MEDVENDIA", "Média Diária~de Vendas PP"},
        {"DESVEN", "Desvio Padrão~das Vendas"}, {"GRAABC", "Classif.~Grade ABC"},
        {"GRAXYZ", "Classif.~Grade XYZ"}, {"PRECOV1", "Preço de Venda~"}, {"PRECOV2", "Preço de Venda~"},
        {"DEPART", "Departamento"}, {"CLASS1", "Classe 1"}, {"CLASS2", "Classe 2"}, {"CLASS3", "Classe 3"},
        {"CLASS4", "Classe 4"}};
    return c;
}

// The column groups of the titles that carry one.
QString GrupoColuna(const QString &campo)
{
    // The text goes into the last part of the grid's column description, where neighbouring
    // columns with the same text share a heading. An empty string leaves the column without one.
    if (campo == u"TMPEST"_s || campo == u"TMPEST2"_s)
        return u"Dias para Esgotamento"_s;
    if (campo == u"DATAVAINI"_s || campo == u"DATAVAFIM"_s)
        return u"Período Avaliado"_s;
    return QString();
}

// Display formats: total digits and decimals.
struct Formato {
    int digitos, decimais;
    QStringList campos;
};
const QList<Formato> &Formatos()
{
    // A field named here but missing from the result is skipped when the formats are applied.
    // Fields in no row, such as the texts and the dates, get no numeric format.
    static const QList<Formato> f{
        {12, 4, {u"QTDEST"_s, u"QTDESTDEP"_s, u"QTDPEN"_s, u"RESERV"_s, u"RESERVDEP"_s, u"SALREA"_s, u"SALPED"_s,
                 u"SALREADEP"_s, u"NECESS"_s, u"NECESS_DISP"_s, u"QTDENC"_s, u"CRESCI"_s, u"SUGVEN"_s, u"SUGCOM"_s,
                 u"QTDREP"_s, u"PRECOV1"_s, u"PRECOV2"_s, u"LOTCOM"_s, u"PTOPEDMAX"_s}},
        {14, 4, {u"PRECOM"_s, u"VALCON"_s, u"MEDVEN"_s, u"ESTSEG"_s, u"MEDVENDIA"_s}},
        {10, 2, {u"PTOPED"_s}},
        {7, 2, {u"QTDMIN"_s, u"QTDMAX"_s}},
        {9, 0, {u"TOTVEN"_s, u"DIASAV"_s, u"NUMVEN"_s, u"VENDA01"_s, u"VENDA02"_s, u"VENDA03"_s, u"VENDA04"_s,
                u"VENDA05"_s, u"VENDA06"_s, u"VENDA07"_s, u"VENDA08"_s, u"VENDA09"_s, u"VENDA10"_s, u"VENDA11"_s,
                u"VENDA12"_s, u"VENDA13"_s}},
        {6, 4, {u"GIREST"_s}},
        {9, 2, {u"VENPER"_s, u"MEDPERAVA"_s, u"TMPEST"_s, u"TMPEST2"_s, u"QTDVEN"_s}},
        {5, 2, {u"ICMCOM"_s, u"IPICOM"_s}},
        {12, 2, {u"TRASIG"_s, u"QTDMINVEN"_s, u"QTDMAXVEN"_s, u"QTDTOTVEN"_s}},
        {10, 4, {u"QTDEMB"_s}},
        {8, 4, {u"MEDENT"_s, u"DP_ENT"_s}},
        {5, 3, {u"FATNIV"_s}},
        {9, 4, {u"DESVEN"_s}}};
    return f;
}

// Passed to both the building and the loading of the column menu, so the two agree on the fixed
// columns. The list holds what identifies a row together with the cells the buyer may edit.
const QStringList kColunasFixas{u"FILIAL"_s, u"REFPRO"_s, u"DESMAT"_s, u"ESPMAT"_s, u"DESMAR"_s,
                                u"ITEDIV"_s, u"ITESUB"_s, u"SUGCOM"_s, u"AUX_SUGCOM"_s, u"PRECOM"_s};

// While the search runs (the window goes on painting, every input held but Esc and a click on
// "Cancelar", which stop it): the busy bar and the seconds taken shown beside "Cancelar".
class SuggestionSearchProgress : public QObject {
public:
    // The enabled state of the stop button is read in the initialiser list, before the body forces
    // the button on, so the destructor can put back what was there. The object must therefore be
    // created after the dialog has entered its busy state.
    SuggestionSearchProgress(QProgressBar *barra, QLabel *texto, QPushButton *parar)
        : barra_(barra), texto_(texto), parar_(parar), pararHabilitado_(parar->isEnabled())
    {
        // The clock has to start before the first mostra(), which reads it. That call finds 0
        // seconds and writes the text at once, without waiting for the first tick.
        relogio_.start();
        mostra();
        // shown as live even inside the panel the busy state locks
        for (QWidget *w : {static_cast<QWidget *>(barra_), static_cast<QWidget *>(texto_), static_cast<QWidget *>(parar_)}) {
            w->setEnabled(true);
            w->show();
        }
        // Passing this as the context ends the connection with the object, so no tick can reach a
        // destroyed one. The ticks arrive only while events are processed during the search.
        QObject::connect(&tique_, &QTimer::timeout, this, [this] { mostra(); });
        // Four ticks a second keep the count at most about a quarter of a second late. mostra()
        // drops the ticks that fall within a second already shown.
        tique_.start(250);
    }
    // Runs when the search block is left, whether normally or by an exception, so the bar and the
    // text do not stay on screen after a failure. The stop button stays visible and just gets its
    // earlier enabled state back.
    ~SuggestionSearchProgress() override
    {
        tique_.stop();
        barra_->hide();
        texto_->hide();
        parar_->setEnabled(pararHabilitado_);
    }

private:
    void mostra()
    {
        // Whole seconds, rounded down: 2999 ms still shows 2. The label is rewritten only when
        // this number changes.
        const int segundos = int(relogio_.elapsed() / 1000);
        if (segundos == mostrados_)
            return;
        mostrados_ = segundos;
        texto_->setText(sugcom::TextoAndamento(segundos));
    }

    QProgressBar *barra_;
    QLabel *texto_;
    QPushButton *parar_;
    bool pararHabilitado_;
    QElapsedTimer relogio_;
    QTimer tique_;
    // No elapsed time gives -1, so the first call to mostra() is sure to write the text.
    int mostrados_ = -1;
};

} // namespace

// ---------------------------------------------------------------- the checks

bool TFrmsugcom::recusa(const QString &texto, int aba, QWidget *foco)
{
    // Every refusal of validaFiltros ends here, and the constant false lets a check be written as
    // "return recusa(...)". The return to Filtro matters because Pesquisar has already set Ocupado
    // and does nothing in a state other than Filtro. mostraAba comes last, so that the resets
    // before it do not undo the tab and focus it chooses.
    ExibeMensagem(texto, kAviso, TipoMensagem::Aviso);
    entraEstado(Estado::Filtro);
    presetFornecedor();
    aplicaCores();
    restauraFiltros();
    mostraAba(aba, foco);
    return false;
}

// Returns true with cfg filled, or false after recusa has told the user and put the dialog back to
// its filters. The checks run in a fixed order and the first failure ends them. Two refusals come
// after cfg has begun to be filled (no stock ticked, no product condition), so cfg may be used
// only when the result is true.
bool TFrmsugcom::validaFiltros(TConfiguracaoSugestao &cfg)
{
    // Read once, so that checks 3 and 9 compare against the same day even if midnight passes
    // between them.
    const QDateTime agora = DataHoraServidor();
    const QDate hoje = agora.date();
    // 1.
    if (comparativo_ < 0)
        return recusa(u"Selecione o Tipo de Comparação."_s, AbaSugestao, ui->Cmbcomparativo);
    // 2.
    if (ui->CheckBoxGiroEstoque->isChecked() && ui->seMeses->value() < 0)
        return recusa(u"Indique o número de meses para a apresentação das vendas, entre 0 e 13."_s, AbaSugestao,
                      ui->seMeses);
    // 3.
    if (comparativo_ != ComparativoEstoqueMaximo) {
        // Today itself is accepted. The comparison by maximum stock goes without this date, and an
        // empty one then leaves cfg.estoqueAte at its default.
        if (Vazia(ui->DtEstoque))
            return recusa(u"Informe a Data em Manter Estoque Até."_s, AbaSugestao, ui->DtEstoque);
        if (ui->DtEstoque->date() < hoje)
            return recusa(u"A Data em Manter Estoque Até deve ser maior ou igual a data de hoje."_s, AbaSugestao,
                          ui->DtEstoque);
    }
    // 4.
    double crescimento = 0;
    // Kept in a local because cfg is reset after the checks. "12,5" reaches cfg.crescimento as
    // 12.5.
    if (!Numero(ui->edCrescimento->text(), crescimento))
        return recusa(u"Crescimento das vendas deve ser um número válido."_s, AbaSugestao, ui->edCrescimento);
    // 5.
    if (ui->CmbSaldo->currentIndex() < 0)
        return recusa(u"Selecione o Tipo de Saldo."_s, AbaSugestao, ui->CmbSaldo);
    // 6.
    QDateTime vendasDe, vendasAte;
    // The sales period counts when both dates are filled in. With either one empty the hours are
    // not looked at, and vendasDe and vendasAte stay null in the settings.
    if (!Vazia(ui->dtVenDe) && !Vazia(ui->dtVenAte)) {
        const QTime de = Hora(ui->edHorDe), ate = Hora(ui->edHorAte);
        if (!de.isValid())
            return recusa(u"Campo Hora De é inválido em Vendas Efetuadas."_s, AbaSugestao, ui->edHorDe);
        if (!ate.isValid())
            return recusa(u"Campo Hora Até é inválido em Vendas Efetuadas."_s, AbaSugestao, ui->edHorAte);
        vendasDe = QDateTime(ui->dtVenDe->date(), de);
        // The final minute is included whole: "18:30" becomes 18:30:59.999, so a sale at 18:30:40
        // falls within the period. Even "23:59" stays on the same day.
        vendasAte = QDateTime(ui->dtVenAte->date(), ate.addSecs(59).addMSecs(999));
    }
    // 7.
    if ((comparativo_ == 2 || comparativo_ == 4) && Vazia(ui->dtProporcionalIni))
        return recusa(u"Período a ser Avaliado é obrigatório para os seguintes comparativos: \r\n- Média do Periodo "
                      "Anterior\r\n- Sazonalidade"_s,
                      AbaSugestao, ui->dtProporcionalIni);
    // 8.
    if (comparativo_ == ComparativoEstoqueMaximo) {
        // The name is taken from the list of comparisons, so the two messages below follow it if
        // its wording changes.
        const QString maximo = TextosComparativo().at(ComparativoEstoqueMaximo);
        // The comparison goes by the code stored with the item, not by its text, so the wording in
        // the combo can change without touching this rule.
        if (ui->CmbSaldo->currentData().toString() != u"PP"_s)
            return recusa(u"Saldo deve ser \"Ponto de Pedido (Somente se atingiu o Ponto do Pedido)\" para "
                          "comparativo por "_s
                              + maximo + u"."_s,
                          AbaSugestao, ui->CmbSaldo);
        // Just the tick is required here; whether the supplier's branch and code are filled in is
        // left to check 11.
        if (!ui->CheckBoxFornecedor->isChecked())
            return recusa(u"Obrigatório filtrar Fornecedor para comparativo por "_s + maximo + u"."_s, AbaProdutos,
                          ui->CheckBoxFornecedor);
    }
    // 9.
    const bool temInicio = !Vazia(ui->dtProporcionalIni), temFim = !Vazia(ui->dtProporcionalFim);
    // The start must lie before today, while the end may be today. If today is 10 May, 9 May to 10
    // May passes and a start on 10 May is refused. The two limits come first, then the rule that
    // both dates are given or neither.
    if (temInicio && ui->dtProporcionalIni->date() >= hoje)
        return recusa(u"A data inicial do Período a ser Avaliado deve ser menor que a data de hoje."_s, AbaSugestao,
                      ui->dtProporcionalIni);
    if (temFim && ui->dtProporcionalFim->date() > hoje)
        return recusa(u"A data final do Período a ser Avaliado deve ser menor ou igual a hoje."_s, AbaSugestao,
                      ui->dtProporcionalFim);
    if (temFim && !temInicio)
        return recusa(u"Informe a data inicial do Período a ser Avaliado."_s, AbaSugestao, ui->dtProporcionalIni);
    if (temInicio && !temFim)
        return recusa(u"Informe a data final do Período a ser Avaliado."_s, AbaSugestao, ui->dtProporcionalFim);
    // When temInicio holds here, the end is filled in too, because the check above has refused a
    // start without an end. The comparison therefore never meets the 1900 placeholder. Equal dates
    // pass.
    if (temInicio && ui->dtProporcionalIni->date() > ui->dtProporcionalFim->date())
        return recusa(u"A data final do Período a ser Avaliado deve ser maior que a data inicial."_s, AbaSugestao,
                      ui->dtProporcionalFim);
    // 10.
    if (ui->CheckBoxFil->isChecked() && filiais_->ValoresMarcados().isEmpty())
        return recusa(u"Selecione uma Filial."_s, AbaSugestao, ui->ComboFil);
    // 11.
    auto incompleto = [](const QComboBox *filial, const QLineEdit *codigo) {
        // Checks that both parts are filled in, not that the code exists. A code made of spaces
        // counts as empty, and a combo with nothing chosen has index -1.
        return filial->currentIndex() < 0 || codigo->text().trimmed().isEmpty();
    };
    if (ui->CheckBoxMarca->isChecked() && incompleto(ui->edMarcaFil, ui->ComboDlgMarca))
        return recusa(u"Selecione dados completos para Produtor."_s, AbaProdutos, ui->ComboDlgMarca);
    if (ui->CheckBoxFornecedor->isChecked() && incompleto(ui->edFornecedorFil, ui->ComboDlgFornecedor))
        return recusa(u"Selecione dados completos para Fornecedor."_s, AbaProdutos, ui->ComboDlgFornecedor);
    if (ui->ck_Classe->isChecked() && incompleto(ui->cbFilcla, ui->cbdSeqcla))
        return recusa(u"Selecione dados completos para Classificação."_s, AbaProdutos, ui->cbdSeqcla);
    // 12.
    QDateTime desde;
    // An empty date leaves desde null and its hour unchecked. The hour is taken at the start of
    // its minute, since this is a lower limit.
    if (!Vazia(ui->dtDatDesde)) {
        const QTime hora = Hora(ui->edHorDesde);
        if (!hora.isValid())
            return recusa(u"Hora inválida em Quantidade Vendida Desde."_s, AbaOutros, ui->edHorDesde);
        desde = QDateTime(ui->dtDatDesde->date(), hora);
    }
    // 13.
    if (ui->CBOrdemFornecedor->isChecked()) {
        if (ui->edOrdFornecedor_de->text().trimmed().isEmpty())
            return recusa(u"Ordem de Fornecedor inicial deve ser preenchida."_s, AbaOutros, ui->edOrdFornecedor_de);
        if (ui->edOrdFornecedor_ate->text().trimmed().isEmpty())
            return recusa(u"Ordem de Fornecedor final deve ser preenchida."_s, AbaOutros, ui->edOrdFornecedor_ate);
        // The limits are read in separate try blocks, so that the refusal of each puts the focus
        // on its own field.
        QString de, ate;
        try {
            de = OrdemFornecedor(ui->edOrdFornecedor_de, u"Ordem de Fornecedor inicial"_s);
        } catch (const EFieldValueError &e) {
            return recusa(e.Message(), AbaOutros, ui->edOrdFornecedor_de);
        }
        try {
            ate = OrdemFornecedor(ui->edOrdFornecedor_ate, u"Ordem de Fornecedor final"_s);
        } catch (const EFieldValueError &e) {
            return recusa(e.Message(), AbaOutros, ui->edOrdFornecedor_ate);
        }
        // Compared as numbers, because as text "10" would come before "9". TypedNumber has already
        // held both to whole numbers from 0 to 9999, so toInt() cannot overflow, and equal limits
        // pass.
        if (de.toInt() > ate.toInt())
            return recusa(u"O Valor inicial de Ordem Fornecedor não pode ser superior ao valor de Ate."_s, AbaOutros,
                          ui->edOrdFornecedor_de);
    }
    // 14.
    if (ui->luTPR1->currentText().isEmpty())
        return recusa(u"O 1º Preço de Venda deve ser preenchido."_s, AbaOutros, ui->luTPR1);
    // The texts are tested rather than the indexes, because further down the price tables are
    // looked up by the text shown.
    if (ui->luTPR2->currentText().isEmpty())
        return recusa(u"O 2º Preço de Venda deve ser preenchido."_s, AbaOutros, ui->luTPR2);

    // the settings record
    cfg = TConfiguracaoSugestao();
    // cfg has just been reset to its defaults, so a filter that is not ticked needs no branch of
    // its own: its field keeps the default. The test of the product conditions at the end relies
    // on this.
    cfg.comparativo = comparativo_;
    cfg.meses = ui->seMeses->value();
    cfg.giroEstoque = ui->CheckBoxGiroEstoque->isChecked();
    cfg.diasSemPromocao = ui->cb_DiasSemPromocao->isChecked();
    cfg.transferenciaComoVenda = ui->CheckBoxConsiderarTransfVenda->isChecked();
    cfg.transferenciaNaSugestao = ui->ck_TransferenciasNaSugestao->isChecked();
    cfg.mesAtual = ui->CheckBoxMesAtual->isChecked();
    cfg.crescimento = crescimento;
    if (temInicio)
        cfg.periodoInicio = ui->dtProporcionalIni->date();
    // Check 9 has made sure that the two dates of the period are set together or not at all.
    if (temFim)
        cfg.periodoFim = ui->dtProporcionalFim->date();
    if (!Vazia(ui->DtEstoque))
        cfg.estoqueAte = ui->DtEstoque->date();
    if (ui->CheckBoxFil->isChecked())
        cfg.filiais = filiais_->ValoresMarcados();
    {
        // The stock choice is saved before the test below, so it is kept even when the search is
        // then refused, unlike what GravaFiltros writes after a search that ran. Ticked values 1
        // and 3 are stored as "1,3".
        IniFile ini(ArquivoIni());
        ini.WriteBool(sugcom::kSecao, u"MultEstoques"_s, ui->cb_MultEstoques->isChecked());
        ini.WriteString(sugcom::kSecao, u"ListaEstoques"_s, estoques_->ValoresMarcados().join(u','));
    }
    // With the option off, ticks left in the combo are ignored and cfg.estoques keeps its default.
    if (ui->cb_MultEstoques->isChecked()) {
        if (estoques_->ValoresMarcados().isEmpty())
            return recusa(u"Selecione um Estoque."_s, AbaOutros, ui->cb_Estoques);
        for (const QString &v : estoques_->ValoresMarcados())
            cfg.estoques << v.toInt();
    }
    if (ui->CheckBoxFornecedor->isChecked()) {
        cfg.filfor = ui->edFornecedorFil->currentData().toString();
        // The code is padded with spaces on the left to six characters, so "123" becomes three
        // spaces followed by 123. The producer's code gets the same width and the classification's
        // code gets ten.
        cfg.codfor = PreencheEsquerda(ui->ComboDlgFornecedor->text().trimmed(), u' ', 6);
    }
    cfg.ordemFornecedor = ui->CBOrdemFornecedor->isChecked();
    if (cfg.ordemFornecedor) {
        // (the check above read both)
        cfg.ordemDe = Field::ReadNumber(ui->edOrdFornecedor_de->text(), nullptr);
        cfg.ordemAte = Field::ReadNumber(ui->edOrdFornecedor_ate->text(), nullptr);
    }
    if (ui->CheckBoxMarca->isChecked()) {
        cfg.filmar = ui->edMarcaFil->currentData().toString();
        cfg.codmar = PreencheEsquerda(ui->ComboDlgMarca->text().trimmed(), u' ', 6);
    }
    cfg.produtoInicia = ui->edProdutoInicia->text().trimmed();
    cfg.produtoContem = ui->edProdutoCom->text().trimmed();
    cfg.marcaInicia = ui->edMarIni->text().trimmed();
    cfg.marcaContem = ui->edMarCon->text().trimmed();
    // A ticked department with nothing chosen is passed over rather than refused, and the four
    // classes below work the same way. Such a tick adds no product condition, so on its own it
    // leads to the refusal at the end.
    if (ui->CheckBoxDepto->isChecked() && ui->ComboDepto->currentIndex() >= 0)
        cfg.departamento = ui->ComboDepto->currentData().toInt();
    const QList<std::pair<QCheckBox *, QComboBox *>> classes{{ui->CheckBoxClasse1, ui->ComboClasse1},
                                                             {ui->CheckBoxClasse2, ui->ComboClasse2},
                                                             {ui->CheckBoxClasse3, ui->ComboClasse3},
                                                             {ui->CheckBoxClasse4, ui->ComboClasse4}};
    // The index runs from 0 to 3, so class 1 of the screen is cfg.classes[0].
    for (int n = 0; n < 4; ++n)
        if (classes.at(n).first->isChecked() && classes.at(n).second->currentIndex() >= 0)
            cfg.classes[n] = classes.at(n).second->currentData().toInt();
    if (ui->ck_Classe->isChecked()) {
        cfg.filcla = ui->cbFilcla->currentData().toString();
        cfg.seqcla = PreencheEsquerda(ui->cbdSeqcla->text().trimmed(), u' ', 10);
    }
    if (ui->ck_Abc->isChecked())
        cfg.abc = ui->cb_Abc->currentData().toString();
    if (ui->ck_Xyz->isChecked())
        cfg.xyz = ui->cb_Xyz->currentData().toString();
    cfg.comDesativados = ui->chkProdDes->isChecked();
    cfg.comForaDeLinha = ui->chkFORLIN->isChecked();
    cfg.semItensPedidoAberto = ui->chPedAberto->isChecked();
    cfg.comSemSaldoDeposito = ui->chkSemSaldoDeposito->isChecked();
    cfg.comSemNecessidade = ui->chkSemNecessidade->isChecked();
    cfg.condicaoSaldo = ui->CmbSaldo->currentData().toString();
    cfg.vendasDe = vendasDe;
    cfg.vendasAte = vendasAte;
    cfg.vendidoDesde = desde;
    // Finds the price table by its description and copies the branch and code that identify it.
    // When no row matches, both outputs keep their defaults. Locate moves the current row of the
    // query passed in.
    auto tabela = [](Query *q, const QString &nome, QString &filpre, std::optional<int> &codpre) {
        if (q->Locate(u"DESPRE"_s, nome)) {
            filpre = q->FieldByName(u"CODFIL"_s).AsString();
            codpre = q->FieldByName(u"CODPRE"_s).AsInteger();
        }
    };
    tabela(dm_->qrTPR1, ui->luTPR1->currentText(), cfg.filpre1, cfg.codpre1);
    tabela(dm_->qrTPR2, ui->luTPR2->currentText(), cfg.filpre2, cfg.codpre2);
    cfg.ordenacao = ui->DBComboOrd->currentIndex();
    cfg.usuario = UsuarioApelido;
    // Has to come before the two reads of CFG below, which need the query open.
    dm_->AbreCFG();
    cfg.giroEstoqueConfig = dm_->CFG->FieldByName(u"GIRO_ESTOQUE"_s).AsString();
    cfg.tipoDiaPontoPedido = dm_->CFG->FieldByName(u"TIPDIA_VDU_PP"_s).AsString();
    cfg.sugCompara = ExisteFuncionalidade(u"SUGCOMPARA"_s);

    // Reads cfg rather than the controls, so a ticked filter without a value does not count.
    // Branches, stocks, dates, the supplier order range and the price tables are not conditions on
    // the product: a search that sets nothing else is refused. The codes are trimmed so that
    // padding spaces cannot pass for a value.
    const bool condicaoProduto = !cfg.produtoInicia.isEmpty() || !cfg.produtoContem.isEmpty()
                                 || !cfg.codmar.trimmed().isEmpty() || cfg.departamento.has_value()
                                 || cfg.classes[0] || cfg.classes[1] || cfg.classes[2] || cfg.classes[3]
                                 || !cfg.codfor.trimmed().isEmpty() || !cfg.marcaInicia.isEmpty()
                                 || !cfg.marcaContem.isEmpty() || !cfg.seqcla.trimmed().isEmpty()
                                 || !cfg.abc.isEmpty() || !cfg.xyz.isEmpty();
    if (!condicaoProduto)
        return recusa(u"Preencha pelo menos uma das condições para filtrar os Produtos."_s, AbaProdutos,
                      ui->edProdutoInicia);
    return true;
}

// ---------------------------------------------------------------- the search

void TFrmsugcom::Pesquisar()
{
    // Events go on being processed while a search runs, so this can be called again in the middle
    // of one. The test on the state makes the second call do nothing.
    if (estado_ != Estado::Filtro)
        return;
    // Losing the focus makes the field being typed in finish its edit, so the checks read what the
    // user sees. It is done before the busy state, which locks the filters.
    if (QWidget *foco = QApplication::focusWidget())
        foco->clearFocus();
    // Set before the checks, so each way out has to leave it again: recusa, the two handlers and
    // the empty result go back to Filtro, and success goes on to Resultado.
    entraEstado(Estado::Ocupado);
    Query *q = dm_->qrDim_Pesquisa;
    try {
        TConfiguracaoSugestao cfg;
        if (!validaFiltros(cfg))
            return;
        // The views opened over an earlier result are switched off before its rows go.
        ui->btEstoque->setChecked(false);
        ui->btFiltrar->setChecked(false);
        q->Close();
        // A filter left from the earlier result would hide rows of the new one and could make the
        // empty test below answer wrongly.
        q->SetFiltered(false);
        // configuracao_ takes the new settings once the statement is built. The titles and the
        // print read them from there and not from the controls, so a refused search leaves the
        // previous settings in place.
        MontaSQLSugestao(*q, cfg);
        *configuracao_ = cfg;
        {
            // the statements may take long on a large store: under the limit of long
            // statements, shown as they run, and the search stopped by the user with Esc or
            // "Cancelar" at any moment, also as the figures' statement ends
            const WaitCursor espera;
            // These objects undo their work in reverse order of declaration, and they are gone
            // before a catch block below runs. The messages therefore appear with the normal
            // cursor, no busy bar and the ordinary statement limit.
            const SuggestionSearchProgress andamento(searchProgress_, searchElapsed_, ui->btCancelar);
            const StoppableWork pesquisa(ui->btCancelar);
            const StoppableRuns paravel(*q);
            const LongStatementLimit longa(dm_->Conexao());
            // The figures must be prepared on this connection before the statement is opened, the
            // same order imprime() follows. plano stays alive until the rows are open.
            PlanoSugestao plano(dm_->Conexao(), cfg);
            plano.PreparaFiguras();
            q->Open();
            // A stop asked for just as the last statement finishes may not have interrupted
            // anything. This call still turns it into EStatementStopped, so the result is dropped
            // as the user asked.
            pesquisa.ThrowIfStopped();
        }
    } catch (const EStatementStopped &e) {
        // Handled ahead of the general case, so that a stop the user asked for is told as a notice
        // and not as an error of the search.
        q->Close();
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Aviso);
        entraEstado(Estado::Filtro);
        presetFornecedor();
        aplicaCores();
        restauraFiltros();
        return;
    } catch (const std::exception &e) {
        q->Close();
        trataErroPesquisa(e);
        return;
    }
    preparaResultado();
    // Saved once the statement has run, even if it found nothing. Filters of a refused, stopped or
    // failed search are not written here.
    GravaFiltros();
    if (q->IsEmpty()) {
        ExibeMensagem(sugcom::kNenhumProduto, kAviso, TipoMensagem::Aviso);
        q->Close();
        entraEstado(Estado::Filtro);
        presetFornecedor();
        aplicaCores();
        // Nothing was wrong with a particular field, so the user stays on the tab already open.
        mostraAba(ui->PCTipo->currentIndex(), ui->Cmbcomparativo);
        return;
    }
    // Reached only with the query open and at least one row found.
    entraEstado(Estado::Resultado);
    ui->Gridprodutos->setFocus();
}

// Uses the application's error form for its translation alone and does not show it. Without an
// existing form, a temporary one is created and freed on return.
QString sugcom::TextoErroBanco(const EDatabaseError &erro)
{
    QString texto;
    std::unique_ptr<TfrmMsgDBError> proprio;
    TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
    if (!formulario) {
        proprio = std::make_unique<TfrmMsgDBError>();
        formulario = proprio.get();
    }
    bool traduzido = false;
    // A failure while translating must not hide the database error being reported. It counts as
    // "not translated", and the text is then chosen from the SQLSTATE by the other overload.
    try {
        traduzido = formulario->Traduz(erro, texto);
    } catch (const std::exception &) {
        traduzido = false;
    }
    return traduzido ? texto : TextoErroBanco(erro.SqlState());
}

// Tells the failure of a search and brings the dialog back to its filters. The tests go from the
// most specific type to the most general, and each picks the best text its type offers, so a new
// type belongs above the ones it derives from.
void TFrmsugcom::trataErroPesquisa(const std::exception &erro)
{
    // Tested first so that a timeout gets the sentence with the limit. qMax keeps a negative
    // setting from appearing in the message as a negative time.
    if (dynamic_cast<const EStatementTimeout *>(&erro)) {
        // the search ran under the limit of long statements
        ExibeMensagem(sugcom::TextoTempoEsgotado(qMax(0, dm_->Conexao().Params().longStatementTimeoutMs)), u"Erro"_s,
                      TipoMensagem::Erro);
    } else if (const auto *banco = dynamic_cast<const EDatabaseError *>(&erro)) {
        // the error form's sentence; the server's own text only to the message log
        ExibeMensagem(sugcom::kErroPesquisa + sugcom::TextoErroBanco(*banco), u"Erro"_s, TipoMensagem::Erro, TfrmMsgDBError::TextoOriginal(*banco));
    } else if (const auto *ex = dynamic_cast<const Exception *>(&erro)) {
        ExibeMensagem(sugcom::kErroPesquisa + ex->Message(), u"Erro"_s, TipoMensagem::Erro);
    } else {
        // what() returns plain bytes, read here in the system's encoding, whereas Message() above
        // is already a QString.
        ExibeMensagem(sugcom::kErroPesquisa + QString::fromLocal8Bit(erro.what()), u"Erro"_s, TipoMensagem::Erro);
    }
    entraEstado(Estado::Filtro);
    presetFornecedor();
    aplicaCores();
    restauraFiltros();
}

// Titles, formats, editable cells, the columns shown and the column chooser of a result.
void TFrmsugcom::preparaResultado()
{
    // Runs after each statement that opened, including one without rows. It takes the settings
    // from configuracao_, and just the names of the two price tables from the controls.
    Query *q = dm_->qrDim_Pesquisa;
    DBGrid *g = ui->Gridprodutos;
    const TConfiguracaoSugestao &cfg = *configuracao_;
    const int meses = cfg.meses;
    // Gives "1 mês" or "6 meses". With 0 months the two columns that use the suffix are hidden
    // further down.
    const QString sufixoMeses = FormatFloat(u"##"_s, meses) + (meses > 1 ? u" meses"_s : u" mês"_s);
    const QStringList classes = dm_->NomesClasses();
    const QList<bool> configuradas = dm_->ClassesConfiguradas();
    QStringList colunas;
    for (const auto &[campoC, tituloC] : ColunasResultado()) {
        const QString campo = QString::fromLatin1(campoC);
        if (!q->FindField(campo))
            continue;
        QString titulo = QString::fromUtf8(tituloC);
        if (campo.startsWith(u"VENDA"_s)) {
            // VENDA01 takes its title from PERI01, a field of the result that carries the period's
            // text. It is read from the current row, so a result without rows keeps the default
            // title.
            const QString periodo = u"PERI"_s + campo.mid(5);
            if (q->FindField(periodo) && !q->IsEmpty())
                titulo = q->FieldByName(periodo).AsString();
        } else if (campo == u"TOTVEN"_s)
            titulo = u"Total das~Vendas em "_s + sufixoMeses;
        else if (campo == u"MEDVEN"_s)
            titulo = u"Média Mensal das~Vendas em "_s + sufixoMeses;
        else if (campo == u"PRECOV1"_s)
            titulo = u"Preço de Venda~"_s + ui->luTPR1->currentText();
        else if (campo == u"PRECOV2"_s)
            titulo = u"Preço de Venda~"_s + ui->luTPR2->currentText();
        else if (campo.startsWith(u"CLASS"_s)) {
            // CLASS1 gives n = 0. A class that is not configured is titled by its number, "Classe
            // 1", and value() answers with a default instead of failing if a list is shorter than
            // expected.
            const int n = campo.mid(5).toInt() - 1;
            titulo = configuradas.value(n) ? classes.value(n) : u"Classe %1"_s.arg(n + 1);
        }
        const int largura = campo == u"DESMAT"_s || campo == u"ESPMAT"_s ? 18 : 11;
        // Five parts separated by tabs: field, width, title, a flag left empty here, and the
        // group. For example, TMPEST has width 11, the title "Sem Pedido" and the group "Dias para
        // Esgotamento". An empty part still needs its tab, or the group would move into the wrong
        // place.
        colunas << campo + u'\t' + QString::number(largura) + u'\t' + titulo + u'\t' + u'\t' + GrupoColuna(campo);
    }
    for (const Formato &f : Formatos())
        for (const QString &c : f.campos)
            if (Field *campo = q->FindField(c))
                FormataCampoNumerico(campo, quint8(f.digitos), quint8(f.decimais), true, quint8(f.decimais));
    const bool ultimoPreco = TemPermissao(PermissaoUltimoPreco);
    for (int i = 0; i < q->FieldCount(); ++i) {
        Field &f = q->Fields(i);
        const QString nome = f.FieldName().toUpper();
        // Fields are read-only unless named here: the suggested quantity can be edited, and the
        // last price only with the permission. The cell colours below depend on the same flag, so
        // a field opened here also loses its grey background.
        f.SetReadOnly(!(nome == u"SUGCOM"_s || nome == u"AUX_SUGCOM"_s || (nome == u"PRECOM"_s && ultimoPreco)));
        // The length test limits this to VENDA followed by two digits. With 3 months VENDA01 to
        // VENDA03 are shown and VENDA04 to VENDA13 hidden; with 0 months they are all hidden.
        if (nome.startsWith(u"VENDA"_s) && nome.size() == 7)
            f.SetVisible(nome.mid(5).toInt() <= meses);
        else if (nome == u"TOTVEN"_s || nome == u"MEDVEN"_s)
            f.SetVisible(meses > 0);
        else if (nome == u"GIREST"_s)
            f.SetVisible(cfg.giroEstoque);
        else
            f.SetVisible(true);
    }
    g->SetSelected(colunas);
    // The grid keeps this function and calls it later for its cells, so the query and the tracking
    // button are looked up at each call instead of being captured now.
    g->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        const Query *r = dm_->qrDim_Pesquisa;
        const Field *f = r->FindField(celula.fieldName);
        // A selected cell keeps its own colour, so the highlight stays visible on read-only
        // columns too.
        if (f && f->ReadOnly() && !celula.selected)
            cores.background = QApplication::palette().color(QPalette::Button);
        // Bold marks a signal outside -4 to 4: 4 itself stays normal and 4.1 is bold. A null or
        // missing value is left alone.
        if (ui->bt_Tracking->isChecked()) {
            const QVariant ts = celula.Value(u"TRASIG"_s);
            if (ts.isValid() && !ts.isNull() && (ts.toDouble() < -4 || ts.toDouble() > 4))
                cores.bold = true;
        }
    });
    // The dialog is reused, so without clearing, each search would add the entries again. The menu
    // has to be built before its settings are loaded into it, and the grid is refreshed last to
    // show the outcome.
    pmGridColumn_->clear();
    MontaMenuColunas(pmGridColumn_, g, kColunasFixas, [g](QAction *item) { AlternaColunaGrid(item, g); });
    CarregaMenuColunas(pmGridColumn_, g, kColunasFixas, sugcom::kSecao);
    g->RefreshColumns();
}

// ---------------------------------------------------------------- views

void TFrmsugcom::alternaZoom(bool ligado)
{
    Query *q = dm_->qrDim_Pesquisa;
    // These are the four texts the detail strip shows, so they leave the grid while the strip is
    // open and return when it closes. A field missing from the result is skipped.
    for (const char *c : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB"})
        if (Field *f = q->FindField(QString::fromLatin1(c)))
            f->SetVisible(!ligado);
    ui->Gridprodutos->RefreshColumns();
    // Must come before atualizaZoom(), which returns at once while the panel is hidden and would
    // leave the strip unfilled.
    ui->pnlZoom->setVisible(ligado);
    ui->btZoom->setToolTip(ligado ? u"Desativa exibição detalhada"_s : u"Ativa exibição detalhada"_s);
    atualizaZoom();
}

void TFrmsugcom::atualizaZoom()
{
    Query *q = dm_->qrDim_Pesquisa;
    // isVisibleTo(this) asks whether the panel is shown within the dialog, so it also holds while
    // the dialog itself is not on screen; isVisible() would be false then.
    if (!ui->pnlZoom->isVisibleTo(this))
        return;
    // Without a current row the four fields are emptied, so the strip does not go on showing an
    // earlier product.
    const bool ha = q->Active() && !q->IsEmpty();
    auto valor = [q, ha](const char *c) {
        return ha && q->FindField(QString::fromLatin1(c)) ? q->FieldByName(QString::fromLatin1(c)).AsString()
                                                          : QString();
    };
    ui->edZoomDescricao->setText(valor("DESMAT"));
    ui->edZoomEspecificacao->setText(valor("ESPMAT"));
    ui->edZoomDivisao->setText(valor("ITEDIV"));
    ui->edZoomSubdivisao->setText(valor("ITESUB"));
}

void TFrmsugcom::linhaMudou()
{
    atualizaZoom();
    // The stock position costs a query per row, so it is rebuilt only while its panel is shown.
    // The flag keeps a row change that arrives during montaSaldo from starting it a second time.
    if (ui->pnlSaldo->isVisibleTo(this) && !montandoSaldo_)
        montaSaldo();
}

void TFrmsugcom::abreHistorico()
{
    Query *q = dm_->qrDim_Pesquisa;
    if (!q->Active() || q->IsEmpty())
        return;
    // Set before the history form is created, so the reference is in place from the form's
    // construction on. Limpa clears it on each way out, including the return when no form could be
    // made and an exception.
    DefineReferenciaHistorico(q->FieldByName(u"REFPRO"_s).AsString().trimmed());
    struct Limpa {
        ~Limpa() { DefineReferenciaHistorico(QString()); }
    } limpa;
    QWidget *historico = CriaFormulario(u"frmHisPro"_s, this);
    if (!historico)
        return;
    historico->setWindowFlag(Qt::Window, true);
    historico->setWindowModality(Qt::ApplicationModal);
    // This function deletes the form itself at the end. If closing also deleted it, the pointer
    // would be used after the form was gone and freed twice.
    historico->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto *dialogo = qobject_cast<QDialog *>(historico)) {
        ExecModal(*dialogo);
    } else {
        // a screen that is not a dialog is shown inside one, modally
        QDialog moldura(this);
        moldura.setObjectName(u"dlgHistorico"_s);
        moldura.setWindowTitle(historico->windowTitle());
        historico->setParent(&moldura);
        historico->setWindowFlag(Qt::Window, false);
        auto *layout = new QVBoxLayout(&moldura);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(historico);
        moldura.resize(1000, 650);
        // Changing the parent hides a widget, so it has to be shown again inside the frame.
        historico->show();
        ExecModal(moldura);
        // Taken out of the frame before moldura is destroyed, because a parent deletes its
        // children. The delete below is then the only one.
        historico->setParent(nullptr);
    }
    delete historico;
}

void TFrmsugcom::alternaCadastrado()
{
    // The two percentages can be edited when the box is unticked and a result is on screen. The
    // outcome depends on the state as well as on the tick, so it has to be worked out again when
    // either changes.
    const bool cadastrado = ui->chkCadastrado->isChecked();
    if (!cadastrado && estado_ == Estado::Resultado) {
        ui->spnICM->setEnabled(true);
        ui->spnIPI->setEnabled(true);
    } else {
        ui->spnICM->setEnabled(false);
        ui->spnIPI->setEnabled(false);
    }
}

void TFrmsugcom::montaColunasSaldo()
{
    colunasSaldo_ = QStringList{u"CODFIL\t3\t Filial \t\t"_s, u"QTDPED\t10\tPedido~Pendente\t\t"_s,
                                u"EM_TRANSITO\t10\tEm Trânsito\t\t"_s, u"NF_PENDENTE\t10\tNF Pendentes\t\t"_s};
    // Each stock table gets three columns numbered from 1 and grouped under its name: the second
    // has QTD2, RES2 and SLD2. The numbers follow the order of tabelasEstoque_, the same order in
    // which montaSaldo hands the codes to AbreSaldo, so the two must stay in step. The name is
    // added after arg(), so a "%" in it is not taken for a placeholder.
    for (int n = 1; n <= tabelasEstoque_.size(); ++n) {
        const QString nome = tabelasEstoque_.at(n - 1).second;
        colunasSaldo_ << u"QTD%1\t10\tSaldo\tF\t"_s.arg(n) + nome << u"RES%1\t10\tReserva~Atual\tF\t"_s.arg(n) + nome
                      << u"SLD%1\t10\tSaldo~Real\tF\t"_s.arg(n) + nome;
    }
    colunasSaldo_ << u"VLRUNI\t10\tCusto~Unitário\tF\tCompra"_s << u"TOTCOM\t10\tCusto~Total\tF\tCompra"_s
                  << u"VLRFRE\t10\tCusto~Unitário\tF\tFrete"_s << u"TOTFRE\t10\tCusto~Total\tF\tFrete"_s
                  << u"VLRREP\t10\tCusto~Unitário\tF\tReposição"_s << u"TOTREP\t10\tCusto~Total\tF\tReposição"_s
                  << u"CUSTOMEDIO1\t10\tSaldo\tF\tCusto Médio"_s
                  << u"CUSTOMEDIO2\t10\tTotal\tF\tCusto Médio~Legal"_s
                  << u"CUSTOMEDIO3\t10\tUnitário\tF\tCusto Médio~Legal"_s
                  << u"CUSTOMEDIO4\t10\tTotal\tF\tCusto Médio~Gerencial"_s
                  << u"CUSTOMEDIO5\t10\tUnitário\tF\tCusto Médio~Gerencial"_s;
    ui->grdSaldo->SetSelected(colunasSaldo_);
}

void TFrmsugcom::alternaEstoque(bool ligado)
{
    if (!ligado) {
        // The panel is hidden first and its query closed with it. While it is hidden, linhaMudou
        // does not load the position again.
        ui->pnlSaldo->setVisible(false);
        dm_->qrDin_saldo->Close();
        return;
    }
    // A failure to load is told to the user here and goes no further; the panel stays open.
    ui->pnlSaldo->setVisible(true);
    try {
        montaSaldo();
    } catch (const std::exception &e) {
        TfrmMsgDBError::TrataExcecaoAplicacao(e);
    }
}

void TFrmsugcom::montaSaldo()
{
    Query *q = dm_->qrDim_Pesquisa;
    // Loads the stock position of the product in the current row: runs the query, formats the
    // fields, adds up the footers and lays out the grid. Without a current row it returns before
    // touching anything.
    if (!q->Active() || q->IsEmpty())
        return;
    montandoSaldo_ = true;
    // The flag is cleared even when the query below throws. Left set, it would stop linhaMudou
    // from refreshing the panel for the rest of the dialog's life.
    struct Fim {
        bool &f;
        ~Fim() { f = false; }
    } fim{montandoSaldo_};
    DBGrid *grade = ui->grdSaldo;
    // The key joins the names of the dialog and the grid with the user's name, so users do not
    // share a layout.
    grade->SetKeepsLayout(true, u"_"_s + objectName() + grade->objectName() + UsuarioApelido);
    const QString referencia = q->FieldByName(u"REFPRO"_s).AsString().trimmed();
    QList<int> codigos;
    // The position in this list gives the number in the field names: the first code belongs to
    // QTD1, RES1 and SLD1.
    for (const auto &e : tabelasEstoque_)
        codigos << e.first;
    dm_->AbreSaldo(referencia, codigos, dm_->ReferenciaEhKit(referencia));
    Query *s = dm_->qrDin_saldo;
    // FindField gives null for a field the query did not return, and such a field is passed over
    // here and in the sums below.
    for (int n = 1; n <= tabelasEstoque_.size(); ++n)
        for (const QString &prefixo : {u"QTD"_s, u"RES"_s, u"SLD"_s})
            if (Field *f = s->FindField(prefixo + QString::number(n)))
                FormataCampoNumerico(f, 14, 4, true, 4);
    for (const char *c : {"VLRUNI", "VLRREP", "VLRFRE", "TOTCOM", "TOTFRE", "TOTREP", "CUSTOMEDIO1", "CUSTOMEDIO2",
                          "CUSTOMEDIO3"})
        if (Field *f = s->FindField(QString::fromLatin1(c)))
            FormataCampoNumerico(f, 14, 4, true, 4);
    for (const char *c : {"QTDPED", "EM_TRANSITO", "NF_PENDENTE"})
        if (Field *f = s->FindField(QString::fromLatin1(c)))
            FormataCampoNumerico(f, 7, 4, true, 4);
    QStringList somados;
    for (int n = 1; n <= tabelasEstoque_.size(); ++n)
        somados << u"QTD%1"_s.arg(n) << u"RES%1"_s.arg(n) << u"SLD%1"_s.arg(n);
    somados << u"TOTCOM"_s << u"TOTREP"_s << u"TOTFRE"_s << u"QTDPED"_s;
    // Runs parallel to somados: the same index is the field's name in one list and its total in
    // the other.
    QList<double> somas(somados.size(), 0.0);
    {
        // The sums walk through the whole query, so the current row is remembered and the controls
        // are detached; otherwise the grid would scroll along with the loop.
        const int linha = s->RecNo();
        s->DisableControls();
        for (s->First(); !s->Eof(); s->Next())
            for (int i = 0; i < somados.size(); ++i)
                if (const Field *f = s->FindField(somados.at(i)))
                    somas[i] += f->AsFloat();
        // An empty query has no row to return to.
        if (linha > 0)
            s->SetRecNo(linha);
        s->EnableControls();
    }
    grade->SetSelected(colunasSaldo_);
    // Rows with 10 and 2.5 in QTD1 give a footer of twelve and a half, written with two decimals.
    // A field missing from the query keeps the sum 0.
    for (int i = 0; i < somados.size(); ++i)
        grade->SetFooterValue(somados.at(i), FormatFloat(kFormatoRodape, somas.at(i)));
    grade->RefreshColumns();
    // Comes last, so that the kept layout is applied over the columns just set; SetSelected above
    // would otherwise replace it.
    CarregaLayoutGrid(grade, false);
}
