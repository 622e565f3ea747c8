// The sales search with marks offscreen on fixture notes: the checks gathered in one box, each
// filter alone and combined (typed values bound), one row per sale item (a note on two
// manifests, an invoiced sale with its DAV item), the assembly setting and "Com Montagem",
// "Primeira montagem" and the shaded rows, the four orders, the marks and OK, the field
// handlers, Cancel and Esc.
#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shipping/ljdlcven.h"
#include "shipping/ljflcven.h"
#include "shipping/montagem_teste.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// Drives the sales search dialog through its own widgets and handlers, then reads the outcome from
// the query, the grid and the recorded message boxes. The database suite serves the whole class,
// while SetUp builds new modules and forms for each test. A table of cases runs on one form: Limpa
// takes it back to an empty search, Marco or Periodo sets the dates, the case adds its filters,
// Pesquisa runs, and Itens or Coluna walks the result. Limpa also empties the recorded boxes, so
// what they hold after a search belongs to that case alone. Two tests work inside the dialog
// instead, from a callback given to AoMostrar before SelecionaVendas is called.
class AchaVenTest : public LocalizadorTeste<TfrmAchaVen> {
protected:
    // Built once for the class, so the tests read the same fixture rows. Expected values such as
    // the 8 items of March depend on no test changing those rows in the database.
    static void SetUpTestSuite() { suite = SuiteMontagens(u"acha_ven"_s); }
    void SetUp() override
    {
        soForm = true;
        // A program-wide setting, not one of the form, so TearDown puts it back to 0 for whatever
        // runs next.
        DefineTipoBanco(1);
        // The lookups are shared by the whole program too; they are emptied so that none left by
        // an earlier test can answer in this one.
        LocalizadoresPrograma() = Localizadores{};
        // The forms take no data module as an argument, so each module is created before the form
        // that works with it. TearDown deletes them in the opposite order, a form before its
        // module.
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmAchaVen(suite->Geral());
        form = new TfrmAchaVen;
        // Called by hand because several tests never show the dialog, and the searches need the
        // form in its starting state.
        form->FormShow();
    }
    void TearDown() override
    {
        // Cleared before the forms are deleted: the runner is program-wide, and a callback of this
        // test must not outlive the objects it captured.
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }

    // The items of the result as "note/item" ("7001/1"), in the result's order.
    QStringList Itens() const
    {
        // A closed query gives an empty list, so a search that found nothing and one that was
        // refused look alike here; the tests tell them apart by the message.
        QStringList itens;
        Query *q = dm->qrDinVendas;
        if (!q->Active())
            return itens;
        // The walk leaves the cursor past the last row. A caller that needs a current row must
        // choose one afterwards, as the marks test does with SetRecNo.
        for (q->First(); !q->Eof(); q->Next())
            itens << q->FieldByName(u"NUMNOT"_s).AsString().trimmed() + u'/'
                         + q->FieldByName(u"NUMITE"_s).AsString();
        return itens;
    }
    // A column of the result, a value per row.
    QStringList Coluna(const char *campo) const
    {
        // Unlike Itens this needs an open query. Both walk the result in the same order, so entry
        // i of a column belongs to entry i of Itens.
        QStringList valores;
        Query *q = dm->qrDinVendas;
        for (q->First(); !q->Eof(); q->Next())
            valores << q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        return valores;
    }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }
    void Escolhe(const char *combo, const QString &valor)
    {
        auto *c = W<QComboBox>(combo);
        // Matches the code stored with the entry, not its visible text, and the match is exact:
        // the series is "2 " with its space. A code the combo lacks gives index -1, which leaves
        // it with no choice and reports nothing here.
        c->setCurrentIndex(c->findData(valor));
    }
    void Digita(const char *edit, const QString &texto) { W<QLineEdit>(edit)->setText(texto); }
    void Periodo(const QDate &inicio, const QDate &fim)
    {
        // Each bound has a date and a check of its own; both are set here and both are undone in
        // Limpa.
        TljFiltroData *f = form->FiltroData();
        f->StartItem(0)->SetDateTime(QDateTime(inicio, QTime(0, 0)));
        f->StartItem(0)->SetChecked(true);
        f->EndItem(0)->SetDateTime(QDateTime(fim, QTime(0, 0)));
        f->EndItem(0)->SetChecked(true);
    }
    // March 2026 holds 8 sale items, the set from which the filter cases take their share.
    void Marco() { Periodo(QDate(2026, 3, 1), QDate(2026, 3, 31)); }
    // Every filter off and empty, the period unset, "Primeira montagem" off, the first order.
    void Limpa()
    {
        // After a search the filters are locked, so the result is cancelled first. On a form still
        // in search mode the button is off and the step is skipped.
        if (form->btCancela()->isEnabled())
            form->btCancelaClick();
        // The period's own check boxes are left out by their name, and boxes without a name are
        // left alone; the period is unset below through its filter items.
        for (QCheckBox *c : form->findChildren<QCheckBox *>())
            if (!c->objectName().isEmpty() && !c->objectName().startsWith(u"ck"_s + u"Periodo"_s))
                c->setChecked(false);
        for (const char *e : {"edSerie", "edECF", "edNF", "edCEPIni", "edCEPFim", "edCodCli"})
            W<QLineEdit>(e)->clear();
        // The assembly combo "cbTipMon" is not in this list, so it keeps its last value. Each case
        // that ticks "ch_TipMon" must therefore choose a value itself.
        for (const char *c : {"cbFilial", "cbRegiao", "cbFilCli", "cbPadMon", "cbSerie", "cbNatureza"})
            W<QComboBox>(c)->setCurrentIndex(-1);
        TljFiltroData *f = form->FiltroData();
        for (TljItemFiltroData *i : {f->StartItem(0), f->EndItem(0)}) {
            i->SetChecked(false);
            i->SetDateTime(QDateTime());
        }
        W<QRadioButton>("rgOrdem_0")->setChecked(true);
        // Done last, so that a box raised while the form was being reset does not count for the
        // next case.
        respostas.Clear();
    }
    // Calls the handler itself, so the search runs whatever the state of the button; the tests
    // check that state separately.
    void Pesquisa() { form->btPesquisaClick(); }

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaVen *dm = nullptr;
};

TEST_F(AchaVenTest, ChecksGatherEveryReasonInOneBoxAndSearchNothing)
{
    const QString periodo = u"Favor preencher \"Data inicial\" e \"Data final\" do período."_s;
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList linhas;
    };
    // One field can give two lines: with only the initial CEP typed, the missing range is reported
    // and then the final CEP as badly filled. The lists follow the order of the form's checks,
    // which the last case shows with period, branch, region and nature together.
    const Caso casos[] = {
        {"no period, even with other filters",
         [&] { Marca("ckFilial"); Escolhe("cbFilial", u"001"_s); }, {periodo}},
        {"customer box without a code",
         [&] { Marco(); Marca("ckCliente"); Escolhe("cbFilCli", u"001"_s); },
         {u"Favor preencher \"Filial\" e o \"Código do Cliente\"."_s}},
        {"branch box without a branch", [&] { Marco(); Marca("ckFilial"); }, {u"Favor preencher \"Filial\"."_s}},
        {"region box without a region", [&] { Marco(); Marca("ckRegiao"); }, {u"Favor preencher \"Região\"."_s}},
        {"only the initial CEP: the missing bound, no conversion error",
         [&] { Marco(); Marca("ckCEP"); Digita("edCEPIni", u"01000000"_s); },
         {u"Favor preencher intervalo \"inicial\" e \"final\" de CEP."_s, u"Preencha corretamente o CEP final"_s}},
        {"CEP bounds reversed",
         [&] { Marco(); Marca("ckCEP"); Digita("edCEPIni", u"02999999"_s); Digita("edCEPFim", u"01000000"_s); },
         {u"CEP inicial não pode ser maior que o final"_s}},
        {"CEP bounds that are not 8 digits",
         [&] { Marco(); Marca("ckCEP"); Digita("edCEPIni", u"0131A100"_s); Digita("edCEPFim", u"0200"_s); },
         {u"Preencha corretamente o CEP inicial"_s, u"Preencha corretamente o CEP final"_s}},
        {"document without its ECF",
         [&] { Marco(); Marca("ckDocumento"); Digita("edSerie", u"1"_s); Digita("edNF", u"7001"_s); },
         {u"Favor preencher \"Série\", \"ECF\" e \"Nota Fiscal\" do documento."_s}},
        {"series box without a series", [&] { Marco(); Marca("ch_Serie"); W<QComboBox>("cbSerie")->setCurrentIndex(-1); },
         {u"Informe a série!"_s}},
        {"nature box without a nature",
         [&] { Marco(); Marca("chkNat"); W<QComboBox>("cbNatureza")->setCurrentIndex(-1); },
         {u"Selecione a Naturaza da Operação!"_s}},
        {"several at once, in their order",
         [&] { Marca("ckFilial"); Marca("ckRegiao"); Marca("chkNat"); W<QComboBox>("cbNatureza")->setCurrentIndex(-1); },
         {periodo, u"Favor preencher \"Filial\"."_s, u"Favor preencher \"Região\"."_s,
          u"Selecione a Naturaza da Operação!"_s}},
    };
    for (const Caso &c : casos) {
        Limpa();
        c.prepara();
        Pesquisa();
        // Must stop the test on failure, since the lines below read the first box. A count of 1
        // also proves that several errors share one box.
        ASSERT_EQ(respostas.Shown().size(), 1) << c.nota;
        // The separator is line feed and then carriage return, in that order, and the comparison
        // is exact.
        EXPECT_EQ(respostas.Shown().at(0).text, c.linhas.join(u"\n\r"_s)) << c.nota;
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro"_s) << c.nota;
        // The mask keeps only the icon part of the flags, so the choice of buttons does not enter
        // the comparison.
        EXPECT_EQ(respostas.Shown().at(0).flags & 0xF0, mb::ICONERROR) << c.nota;
        // A refused search must leave the form in search mode, with no result open and the search
        // button still on.
        EXPECT_FALSE(dm->qrDinVendas->Active()) << c.nota;
        EXPECT_TRUE(form->btPesquisar()->isEnabled()) << c.nota;
    }
}

TEST_F(AchaVenTest, EachFilterAloneAndCombinedFindsItsItems)
{
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList itens;
    };
    const Caso casos[] = {
        {"the period alone: every item of the month's notes, not the cancelled one nor February's", [] {},
         {u"7001/1"_s, u"7001/2"_s, u"7001/3"_s, u"7001/4"_s, u"7002/1"_s, u"7002/2"_s, u"7003/1"_s, u"7006/1"_s}},
        {"a shorter period", [&] { Periodo(QDate(2026, 3, 5), QDate(2026, 3, 10)); },
         {u"7002/1"_s, u"7002/2"_s, u"7003/1"_s}},
        {"branch", [&] { Marca("ckFilial"); Escolhe("cbFilial", u"002"_s); }, {u"7003/1"_s}},
        {"customer", [&] { Marca("ckCliente"); Escolhe("cbFilCli", u"001"_s); Digita("edCodCli", u"202"_s); },
         {u"7002/1"_s, u"7002/2"_s}},
        {"document (series, ECF, note)",
         [&] { Marca("ckDocumento"); Digita("edSerie", u"1"_s); Digita("edECF", u"1"_s); Digita("edNF", u"7001"_s); },
         {u"7001/1"_s, u"7001/2"_s, u"7001/3"_s, u"7001/4"_s}},
        {"a series with a quote finds nothing and breaks nothing",
         [&] { Marca("ckDocumento"); Digita("edSerie", u"1'"_s); Digita("edECF", u"001"_s); Digita("edNF", u"7001"_s); },
         {}},
        {"CEP range", [&] { Marca("ckCEP"); Digita("edCEPIni", u"02000000"_s); Digita("edCEPFim", u"02999999"_s); },
         {u"7002/1"_s, u"7002/2"_s, u"7006/1"_s}},
        {"region", [&] { Marca("ckRegiao"); Escolhe("cbRegiao", u"901"_s); },
         {u"7001/1"_s, u"7001/2"_s, u"7001/3"_s, u"7001/4"_s, u"7003/1"_s}},
        {"delivered notes: the item of the note on two manifests once", [&] { Marca("ckEntregues"); }, {u"7003/1"_s}},
        {"first assembly: items without an order",
         [&] { Marca("ch_PriMon"); },
         {u"7001/2"_s, u"7001/3"_s, u"7001/4"_s, u"7002/1"_s, u"7003/1"_s}},
        {"without assembly (F)", [&] { Marca("ch_TipMon"); Escolhe("cbTipMon", u"F"_s); },
         {u"7001/2"_s, u"7002/1"_s}},
        {"assembly on delivery (T)", [&] { Marca("ch_TipMon"); Escolhe("cbTipMon", u"T"_s); },
         {u"7001/1"_s, u"7003/1"_s}},
        {"assembly on the premises (I), also through the invoiced sale's DAV item",
         [&] { Marca("ch_TipMon"); Escolhe("cbTipMon", u"I"_s); }, {u"7001/3"_s, u"7002/2"_s, u"7006/1"_s}},
        {"with assembly: T, I and no setting, not F", [&] { Marca("ch_TipMon"); Escolhe("cbTipMon", u"TI"_s); },
         {u"7001/1"_s, u"7001/3"_s, u"7001/4"_s, u"7002/2"_s, u"7003/1"_s, u"7006/1"_s}},
        {"assembly standard", [&] { Marca("ch_PadMon"); Escolhe("cbPadMon", u"2"_s); }, {u"7001/3"_s, u"7002/2"_s}},
        {"series", [&] { Marca("ch_Serie"); Escolhe("cbSerie", u"2 "_s); },
         {u"7002/1"_s, u"7002/2"_s, u"7006/1"_s}},
        {"nature", [&] { Marca("chkNat"); Escolhe("cbNatureza", u"2"_s); }, {u"7002/1"_s, u"7002/2"_s}},
        {"combined: region, with assembly, first assembly",
         [&] {
             // Region 902 with assembly leaves 7002/2 and 7006/1, and both already have an
             // assembly order, so adding "Primeira montagem" leaves nothing.
             Marca("ckRegiao");
             Escolhe("cbRegiao", u"902"_s);
             Marca("ch_TipMon");
             Escolhe("cbTipMon", u"TI"_s);
             Marca("ch_PriMon");
         },
         {}},
        {"combined: region, with assembly",
         [&] {
             // The case above without "Primeira montagem"; its two items show that the empty list
             // there came from that box and not from the other two filters.
             Marca("ckRegiao");
             Escolhe("cbRegiao", u"902"_s);
             Marca("ch_TipMon");
             Escolhe("cbTipMon", u"TI"_s);
         },
         {u"7002/2"_s, u"7006/1"_s}},
    };
    for (const Caso &c : casos) {
        Limpa();
        // The month is set before the case's own steps, so a case can replace it, as the shorter
        // period does.
        Marco();
        c.prepara();
        Pesquisa();
        QStringList achados = Itens();
        // Sorted because this test is about which items are found; their order has a test of its
        // own.
        achados.sort();
        EXPECT_EQ(achados, c.itens) << c.nota;
        if (c.itens.isEmpty()) {
            // An empty result is a notice and not an error: one box, the form back in search mode
            // and the grid disabled.
            EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum dado encontrado para a pesquisa."_s}) << c.nota;
            EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s) << c.nota;
            EXPECT_TRUE(form->btPesquisar()->isEnabled()) << c.nota;
            EXPECT_FALSE(form->Grade()->isEnabled()) << c.nota;
        } else {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
        }
    }
}

TEST_F(AchaVenTest, RowsCarryTheSettingTheOrderMarkAndTheShade)
{
    Limpa();
    Marco();
    Pesquisa();
    Query *q = dm->qrDinVendas;
    // The positions used below, in the column lists and in the grid, hold only for a full result,
    // so a wrong count ends the test here.
    ASSERT_EQ(q->RecordCount(), 8);
    struct Linha {
        const char *item;
        const char *montar;
        const char *usado;
    };
    // the DAV item's setting wins over the product's, also the invoiced sale's DAV item
    const Linha linhas[] = {
        {"7001/1", "T", "T"}, {"7001/2", "F", "F"}, {"7001/3", "I", "F"}, {"7001/4", "", "F"},
        {"7002/1", "F", "F"}, {"7002/2", "I", "T"}, {"7003/1", "T", "F"}, {"7006/1", "I", "T"},
    };
    const QStringList itens = Itens();
    const QStringList montar = Coluna("MONTAR"), usado = Coluna("USADO"), marcado = Coluna("MARCADO");
    DBGrid *grade = form->Grade();
    const int coluna = grade->ColumnIndex(u"NOMCLI"_s);
    const QColor sombra = QApplication::palette().color(QPalette::Dark);
    for (const Linha &l : linhas) {
        // Rows are found by name, so this test does not depend on the chosen order. The same
        // position then serves the column lists and the grid's row.
        const int i = itens.indexOf(QString::fromLatin1(l.item));
        ASSERT_GE(i, 0) << l.item;
        EXPECT_EQ(montar.at(i), QString::fromLatin1(l.montar)) << l.item;
        EXPECT_EQ(usado.at(i), QString::fromLatin1(l.usado)) << l.item;
        EXPECT_EQ(marcado.at(i), u"T"_s) << l.item;   // every row starts marked
        const GridCellColors cores = grade->CellColors(i, coluna, false);
        // Compares two truths, so it fails both for an item with an order that is not shaded and
        // for a shaded item without one.
        EXPECT_EQ(cores.background == sombra, qstrcmp(l.usado, "T") == 0) << l.item;
        EXPECT_EQ(cores.foreground, QColor(Qt::black)) << l.item;
    }
    // the notes show as "(Observação)", the columns the orders copy are there
    EXPECT_EQ(grade->CellText(0, grade->ColumnIndex(u"TXTOBSCLI"_s)), u"(Observação)"_s);
    EXPECT_EQ(grade->CellText(0, grade->ColumnIndex(u"TXTOBSVEN"_s)), u"(Observação)"_s);
    // The key is padded to 10 characters, as stored. Locate makes item 1 of note 7001 the current
    // row, which the field checks below read.
    q->Locate(u"SEQUEN;NUMITE"_s, {u"     70001"_s, 1});
    EXPECT_EQ(q->FieldByName(u"CEP"_s).AsString(), u"01310100"_s);
    EXPECT_EQ(q->FieldByName(u"REGIAO"_s).AsString(), u"CENTRO"_s);
    EXPECT_EQ(q->FieldByName(u"DESEND"_s).AsString(), u"RESIDENCIAL"_s);
    EXPECT_EQ(q->FieldByName(u"REFPRO"_s).AsString().trimmed(), u"GRD600"_s);
    // ECF, series and note number, put together as "001/1-7001".
    EXPECT_EQ(q->FieldByName(u"DOCUME"_s).AsString(), u"001/1-7001"_s);
    EXPECT_EQ(q->FieldByName(u"OBSVEN"_s).AsString(), u"MONTAR NO QUARTO"_s);
    EXPECT_EQ(q->FieldByName(u"VLRLIQ"_s).DisplayText(), u"1.500,00"_s);
    // only the mark can be changed
    for (int i = 0; i < q->FieldCount(); ++i)
        EXPECT_EQ(q->Fields(i).ReadOnly(), q->Fields(i).FieldName().compare(u"MARCADO"_s, Qt::CaseInsensitive) != 0)
            << q->Fields(i).FieldName().toStdString();
    // The form is shown only for the screenshot; the checks above read the grid without it being
    // visible.
    form->resize(1250, 640);
    form->show();
    SalvaTela(form, u"pesquisa_vendas"_s);
}

TEST_F(AchaVenTest, TheFourOrdersSortAsNamed)
{
    struct Caso {
        const char *radio;
        const char *campo;
        QStringList sequencia;   // the column's values, repeats next to each other merged
    };
    // In the first order the two notes of region 901, 7001 and 7003, come before 7002 and 7006. By
    // sale day 7006 moves to the front.
    const Caso casos[] = {
        {"rgOrdem_0", "NUMNOT", {u"7001"_s, u"7003"_s, u"7002"_s, u"7006"_s}},   // region, branch, document
        {"rgOrdem_1", "NOMCLI", {u"JOSE DA SILVA"_s, u"CARLOS MOTORISTA"_s, u"JOANA D'AVILA"_s}},
        {"rgOrdem_2", "NOMCLI", {u"CARLOS MOTORISTA"_s, u"JOANA D'AVILA"_s, u"JOSE DA SILVA"_s}},
        {"rgOrdem_3", "NUMNOT", {u"7006"_s, u"7001"_s, u"7002"_s, u"7003"_s}},   // sale day, branch, document
    };
    for (const Caso &c : casos) {
        Limpa();
        Marco();
        W<QRadioButton>(c.radio)->setChecked(true);
        Pesquisa();
        QStringList sequencia;
        // The four rows of 7001 become one entry, but a value that returns after another one is
        // added again. A note whose items were scattered would therefore fail.
        for (const QString &v : Coluna(c.campo))
            if (sequencia.isEmpty() || sequencia.last() != v)
                sequencia << v;
        EXPECT_EQ(sequencia, c.sequencia) << c.radio;
    }
}

TEST_F(AchaVenTest, MarksAndOkNeedAMarkedRow)
{
    int resultado = -1;
    // Runs while SelecisonaVendas has the dialog open. An ASSERT that fails in here leaves only
    // this callback, and the lines after the call still run.
    AoMostrar([&](QDialog &) {
        Limpa();
        Marco();
        // The document filter narrows the result to the four items of note 7001, so the lists of
        // marks below can be written out in full.
        Marca("ckDocumento");
        Digita("edSerie", u"1"_s);
        Digita("edECF", u"001"_s);
        Digita("edNF", u"  7001"_s);
        QTest::keyClick(W<QLineEdit>("edNF"), Qt::Key_F4);
        ASSERT_EQ(dm->qrDinVendas->RecordCount(), 4);
        ASSERT_TRUE(form->btOK()->isEnabled());

        form->btDesmarca()->click();
        EXPECT_EQ(Coluna("MARCADO"), QStringList(4, u"F"_s));
        EXPECT_FALSE(form->TemMarcado());
        // F12 stands for OK. With no row marked it must warn and leave the dialog open.
        QTest::keyClick(form->Grade(), Qt::Key_F12);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Não há dados selecionados."_s});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Erro."_s);
        EXPECT_TRUE(form->isVisible());

        form->btMarca()->click();
        EXPECT_EQ(Coluna("MARCADO"), QStringList(4, u"T"_s));
        // a click on the tick column unmarks one row; invert leaves it the only one marked
        dm->qrDinVendas->SetRecNo(2);
        // Reading the column left the cursor at the end, so row 2 was chosen again just above. The
        // tick changes that row alone, T T T T to T F T T, and inverting gives F T F F.
        form->Grade()->ToggleCheck(u"MARCADO"_s);
        EXPECT_EQ(Coluna("MARCADO"), (QStringList{u"T"_s, u"F"_s, u"T"_s, u"T"_s}));
        form->btInverte()->click();
        EXPECT_EQ(Coluna("MARCADO"), (QStringList{u"F"_s, u"T"_s, u"F"_s, u"F"_s}));
        // Drops the earlier warning, so that the empty list checked after the dialog proves this
        // OK raised none.
        respostas.Clear();
        form->btOK()->click();
        resultado = form->result();
    });
    EXPECT_TRUE(form->SelecionaVendas());
    EXPECT_EQ(resultado, int(QDialog::Accepted));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    // the result stays for the caller
    ASSERT_TRUE(dm->qrDinVendas->Active());
    EXPECT_EQ(Coluna("MARCADO"), (QStringList{u"F"_s, u"T"_s, u"F"_s, u"F"_s}));
    // the skip flag answers at once
    mostrado = 0;
    EXPECT_TRUE(form->SelecionaVendas(true));
    EXPECT_EQ(mostrado, 0);
}

TEST_F(AchaVenTest, EscCancelsAResultThenClosesWithoutOk)
{
    AoMostrar([&](QDialog &) {
        Limpa();
        Marco();
        QTest::keyClick(W<QPushButton>("btPesquisar"), Qt::Key_F4);
        ASSERT_TRUE(dm->qrDinVendas->Active());
        // result mode: the filters locked, the result side on
        EXPECT_FALSE(W<QCheckBox>("ckFilial")->isEnabled());
        EXPECT_FALSE(W<QLineEdit>("edSerie")->isEnabled());
        EXPECT_FALSE(form->btPesquisar()->isEnabled());
        EXPECT_TRUE(form->btCancela()->isEnabled());
        QTest::keyClick(form->Grade(), Qt::Key_F4);   // F4 does nothing while disabled
        EXPECT_TRUE(form->btCancela()->isEnabled());

        // With a result open, Esc only cancels it; the dialog must stay visible and the filters
        // open again.
        QTest::keyClick(form->Grade(), Qt::Key_Escape);
        EXPECT_FALSE(dm->qrDinVendas->Active());
        EXPECT_TRUE(form->btPesquisar()->isEnabled());
        EXPECT_TRUE(W<QCheckBox>("ckFilial")->isEnabled());
        EXPECT_FALSE(form->btOK()->isEnabled());
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(W<QCheckBox>("ckFilial"), Qt::Key_F12);   // OK is off in search mode
        // F12 with OK off must not even warn that nothing is marked.
        EXPECT_TRUE(respostas.Texts().isEmpty());
        QTest::keyClick(W<QCheckBox>("ckFilial"), Qt::Key_Escape);
    });
    EXPECT_FALSE(form->SelecionaVendas());
    // Shown once in all: the first Esc returned to the search without leaving the dialog.
    EXPECT_EQ(mostrado, 1);
}

TEST_F(AchaVenTest, FieldsArePaddedWhenLeftAndTheCustomerNamed)
{
    struct Caso {
        const char *campo;
        QString digitado, fica;
    };
    // The ECF is trimmed and filled with zeros to 3 digits, so " 12 " becomes "012". The note is
    // filled with spaces to 6, and an empty note stays empty instead of becoming six spaces.
    const Caso casos[] = {
        {"edECF", u"7"_s, u"007"_s},
        {"edECF", u" 12 "_s, u"012"_s},
        {"edNF", u"123"_s, u"   123"_s},
        {"edNF", u""_s, u""_s},
    };
    for (const Caso &c : casos) {
        auto *e = W<QLineEdit>(c.campo);
        e->setText(c.digitado);
        // Setting the text from code does not emit this signal in Qt, so it is emitted here to run
        // the handler for leaving the field.
        Q_EMIT e->editingFinished();
        EXPECT_EQ(e->text(), c.fica) << c.campo << " " << c.digitado.toStdString();
    }
    // the customer: padded, looked up, its names shown
    Marca("ckCliente");
    // The branch is chosen before the code is left, since a customer is identified by the two
    // together, 001 and 202.
    Escolhe("cbFilCli", u"001"_s);
    auto *codigo = W<QLineEdit>("edCodCli");
    codigo->setText(u"202"_s);
    Q_EMIT codigo->editingFinished();
    EXPECT_EQ(codigo->text(), u"   202"_s);
    EXPECT_EQ(W<QLineEdit>("edNomCli")->text(), u"JOANA D'AVILA"_s);
    EXPECT_EQ(W<QLineEdit>("edUltNom")->text(), u"D'AVILA"_s);
}
