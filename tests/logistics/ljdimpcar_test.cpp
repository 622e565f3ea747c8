// The data of the load-content printing against the real server, on the loads of
// loja_impcar.h: the checks of the filters, the numbers typed with the decimal comma, the loads
// each filter finds with their totals (typed texts bound), the marks and the list of marked
// loads, and the report data of both kinds with the hand-worked figures.
#include "impcar_teste.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;
using logistica::Estacao;

namespace {

// A day-free filter set of the check list (kind S) or the closing (kind F).
FiltrosCarga Tipo(const QString &tipo)
{
    // A kind alone leaves each filter group unticked, which is what the AlgumMarcado check further
    // down relies on, so a test that starts from here ticks exactly the groups it names.
    FiltrosCarga f;
    f.tipoRelatorio = tipo;
    return f;
}

// Expected sums of one load, compared with VLRCAR, PESCAR and VOLCAR. The load is named by its
// short code, branch and number without padding, as in 001/1.
struct Totais {
    QString carga;
    double valor, peso, volume;
};

// Puts the list on the load of that short code.
bool VaiParaCarga(Query &q, const QString &carga)
{
    // The cursor stays on the matching row, so the caller can read that load's fields straight
    // after a true result.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(u"NUMCAR"_s).AsString().trimmed() == carga)
            return true;
    // Here the cursor is past the last row, so a caller must stop on false instead of reading
    // fields; the totals check does so with ASSERT_TRUE.
    return false;
}

} // namespace

// Runs the data module against one database built once for the whole suite, while each test gets
// its own module, station and answerer. Marks and open queries therefore never pass from one test
// to the next, but rows changed in the database do, so a test that updates data has to put it
// back. The usual path is a search, marks set in the rows found, then the report opened for the
// marked loads and compared line by line.
class DadosImpcarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = impcar::NovaLojaCargas(u"impcar_dados"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    // Searches and marks the loads given (short codes), none when empty.
    void PesquisaEMarca(const QString &tipo, const QStringList &marcar)
    {
        // An ASSERT inside a helper returns from the helper only. The calling test goes on, and a
        // failed search then shows up again as wrong report lines.
        ASSERT_TRUE(dm.Pesquisa(Tipo(tipo)));
        Query &q = *dm.qr_carga;
        // A code that no row carries is passed over silently, so a mistyped load shows up later as
        // a wrong number of report lines.
        for (q.First(); !q.Eof(); q.Next())
            if (marcar.contains(q.FieldByName(u"NUMCAR"_s).AsString().trimmed())) {
                // The mark is the value T in VIRTUAL, written between Edit and Post like a change
                // made by the user. It is the one column of this query that is not read-only.
                q.Edit();
                q.FieldByName(u"VIRTUAL"_s).SetAsString(u"T"_s);
                q.Post();
            }
    }

    // Shared by the tests of the suite, created before the first and deleted after the last.
    // Statements run through it act on the same data that the module reads.
    static DatabaseSuite *suite;
    // Members are built in the order declared and destroyed in reverse, so the station and the
    // answerer exist before dm is constructed and outlive it. Keep dm last.
    Estacao estacao;
    ScriptedAnswerer respostas;
    TdmIMPCAR dm;
};
DatabaseSuite *DadosImpcarTest::suite = nullptr;

TEST_F(DadosImpcarTest, NumbersTypedWithTheDecimalCommaBecomeLiterals)
{
    // Accepted texts are normalised: blanks around are dropped, a comma with nothing after it goes
    // away (10, gives 10) and a missing whole part becomes zero (,5 gives 0.5). A point is refused
    // even where it could be read as a decimal, so 12.5 gives an empty text instead of a guess.
    const std::pair<const char *, const char *> casos[] = {
        {"1234,50", "1234.50"}, {"10", "10"}, {"10,", "10"}, {",5", "0.5"}, {"-3,25", "-3.25"}, {" 7 ", "7"},
        // what is not a number with the decimal comma: no literal at all
        {"1.234,50", ""}, {"12.5", ""}, {"1,2,3", ""}, {"1 000", ""}, {"abc", ""}, {"", ""}, {",", ""},
        {"1;DROP", ""},
    };
    for (const auto &[digitado, literal] : casos)
        EXPECT_EQ(TdmIMPCAR::NumeroSQL(QString::fromUtf8(digitado)), QString::fromUtf8(literal)) << digitado;
}

TEST_F(DadosImpcarTest, EveryFailedCheckOfTheTickedGroupsInOrder)
{
    // Each case fills a fresh filter set and lists the messages expected, in order; an empty list
    // means that the set must pass.
    struct Caso {
        const char *oque;
        std::function<void(FiltrosCarga &)> preenche;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"filled groups pass",
         [](FiltrosCarga &f) {
             f.placa = {true, u"ABC1D23"_s};
             // Equal bounds are a valid range, for values here and for days in the next line: the
             // check refuses a start above the end, not one equal to it.
             f.valorCarga = {true, u"10,00"_s, u"10,00"_s};
             f.periodo = {true, QDate(2024, 5, 1), QDate(2024, 5, 1)};
         },
         {}},
        {"unticked groups are not checked",
         [](FiltrosCarga &f) {
             // Blank codes and the non-numeric x would each fail in a ticked group. With the tick
             // off they must raise nothing.
             f.cliente = {false, {}, {}};
             f.valorDocumento = {false, u"x"_s, {}};
         },
         {}},
        {"every group of the three tabs, in the screen's order",
         [](FiltrosCarga &f) {
             // A group can give more than one message: branch and code are both blank here, so two
             // are expected, one for each.
             f.orcamento = {true, {}, {}};
             // Branch and number are filled, so just the series and the ECF are reported.
             f.nota = {true, u"001"_s, {}, {}, u"   123"_s};
             f.natureza = {true, {}};
             // A code made of blanks counts as not filled, although the text is not empty.
             f.cliente = {true, u"001"_s, u"      "_s};
             f.vendedor = {true, {}, u"VENDEDOR1"_s};
             f.valorDocumento = {true, {}, u"10"_s};
             f.periodo = {true, QDate(2024, 5, 2), QDate(2024, 5, 1)};
             f.situacao = {true, {}};
             // The point makes the first value non-numeric, so the message about numbers is
             // expected and the two bounds are not compared.
             f.valorCarga = {true, u"1.000,00"_s, u"2000"_s};
             // The bounds are compared as numbers after the comma is converted: 5 is above 4.99,
             // so the range is refused by a hundredth.
             f.pesoCarga = {true, u"5"_s, u"4,99"_s};
             f.volumeCarga = {true, u"1"_s, {}};
             f.cidadeInicio = {true, u" "_s};
             f.cidadeContem = {true, {}};
             f.bairroInicio = {true, {}};
             // This one is filled and passes, which is why the district message is expected once
             // while the city message, with both of its groups blank, is expected twice.
             f.bairroContem = {true, u"SE"_s};
             f.regiao = {true, {}};
             f.placa = {true, {}};
             f.motorista = {true, {}, {}};
             // neither the load number nor the creation dates are checked
             f.carga = {true, {}, {}};
             f.criacao = {true, {}, {}};
         },
         {u"Informe a filial do orçamento!"_s, u"Informe o código do orçamento!"_s,
          u"Informe a série do documento!"_s, u"Informe o ECF do documento!"_s, u"Informe a natureza!"_s,
          u"Informe o código do parceiro!"_s, u"Informe a filial do vendedor!"_s,
          u"Informe o valor inicial da nota!"_s,
          u"A data inicial do período deve ser menor ou igual que a final!"_s,
          u"Informe a situação da separação!"_s,
          u"Informe valores numéricos para a carga (não utilize pontos)!"_s,
          u"O valor inicial do peso deve ser menor ou igual ao final!"_s, u"Informe o valor final do volume!"_s,
          u"Informe a cidade!"_s, u"Informe a cidade!"_s, u"Informe o bairro!"_s, u"Informe a região!"_s,
          u"Informe a placa!"_s, u"Informe a filial do motorista!"_s, u"Informe o código do motorista!"_s}},
        {"a period without its days",
         [](FiltrosCarga &f) { f.periodo = {true, {}, {}}; },
         {u"Informe o período inicial!"_s, u"Informe o período final!"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        FiltrosCarga f = Tipo(u"S"_s);
        c.preenche(f);
        const QString texto = TdmIMPCAR::Validacao(f);
        // Each message ends with the separator, so splitting leaves an empty last part; skipping
        // empty parts drops it and also turns an empty text into an empty list.
        EXPECT_EQ(texto.split(u"\n\r"_s, Qt::SkipEmptyParts), c.mensagens);
        EXPECT_TRUE(texto.isEmpty() || texto.endsWith(u"\n\r"_s));
    }
    // The kind of report does not count as a ticked filter. The creation dates do, even with no
    // days given and although the validation ignores them.
    EXPECT_FALSE(Tipo(u"S"_s).AlgumMarcado());
    FiltrosCarga criacao = Tipo(u"S"_s);
    criacao.criacao.marcado = true;
    EXPECT_TRUE(criacao.AlgumMarcado());
}

TEST_F(DadosImpcarTest, EachFilterFindsItsLoadsWithTheTotalsOfBothBranches)
{
    struct Caso {
        const char *oque;
        QString tipo;
        std::function<void(FiltrosCarga &)> preenche;
        QStringList cargas;
        // An empty list leaves the totals of that case unchecked; the loads found are still
        // compared.
        QList<Totais> totais;   // of some of the loads found
    };
    const QDate hoje = QDate::currentDate();
    // The ranges are set close to the data so that a wrong sum changes the loads found. Weight
    // from 63 to 70 takes load 2 with 65 and leaves load 1 with 62.5; volume from 4.05 to 5 takes
    // 4.1 and leaves 4.0.
    const Caso casos[] = {
        // a load with DAV and note items is one row with the sums of both (the cancelled note
        // item counts; the missing one picked nothing)
        {"the check list: open and closed loads only", u"S"_s, [](FiltrosCarga &) {},
         {u"001/1"_s, u"001/2"_s, u"001/3"_s}, {{u"001/1"_s, 500, 62.5, 4.0}, {u"001/2"_s, 350, 65, 4.1}}},
        {"the closing: delivered loads only", u"F"_s, [](FiltrosCarga &) {}, {u"001/7"_s, u"001/8"_s},
         {{u"001/7"_s, 700, 77.5, 4.9}, {u"001/8"_s, 100, 12.5, 0.8}}},
        {"the note keeps to the note branch: the DAV items of every load still count", u"S"_s,
         [](FiltrosCarga &f) { f.nota = {true, u"001"_s, u"1"_s, u"001"_s, u"   123"_s}; },
         {u"001/1"_s, u"001/2"_s, u"001/3"_s}, {{u"001/1"_s, 500, 62.5, 4.0}, {u"001/2"_s, 200, 25, 1.6}}},
        {"the DAV keeps to the DAV branch", u"S"_s,
         [](FiltrosCarga &f) { f.orcamento = {true, u"001"_s, u"00000004"_s}; }, {u"001/1"_s, u"001/2"_s},
         {{u"001/1"_s, 400, 50, 3.2}, {u"001/2"_s, 150, 40, 2.5}}},
        {"the customer of either branch", u"S"_s,
         [](FiltrosCarga &f) { f.cliente = {true, u"001"_s, u"   102"_s}; }, {u"001/1"_s},
         {{u"001/1"_s, 400, 50, 3.2}}},
        {"the seller by nickname", u"S"_s,
         [](FiltrosCarga &f) { f.vendedor = {true, u"001"_s, u"VENDEDOR1"_s}; },
         {u"001/1"_s, u"001/2"_s, u"001/3"_s}, {}},
        {"the region of the delivery address", u"S"_s, [](FiltrosCarga &f) { f.regiao = {true, u"2"_s}; },
         {u"001/1"_s}, {}},
        {"both city patterns at once", u"S"_s,
         [](FiltrosCarga &f) {
             // Both patterns must hold for the same item. SA begins both cities of load 1, so the
             // second pattern decides: PAULO leaves 100 and BARBARA in the next case leaves 400,
             // together the 500 of the unfiltered load.
             f.cidadeInicio = {true, u"SA"_s};
             f.cidadeContem = {true, u"PAULO"_s};
         },
         {u"001/1"_s, u"001/2"_s, u"001/3"_s}, {{u"001/1"_s, 100, 12.5, 0.8}}},
        {"both city patterns, the other city", u"S"_s,
         [](FiltrosCarga &f) {
             f.cidadeInicio = {true, u"SA"_s};
             f.cidadeContem = {true, u"BARBARA"_s};
         },
         {u"001/1"_s}, {{u"001/1"_s, 400, 50, 3.2}}},
        {"a city typed with its apostrophe", u"S"_s, [](FiltrosCarga &f) { f.cidadeContem = {true, u"D'OESTE"_s}; },
         {u"001/1"_s}, {}},
        {"a district that begins so", u"S"_s, [](FiltrosCarga &f) { f.bairroInicio = {true, u"CEN"_s}; },
         {u"001/1"_s}, {}},
        {"a plate with an apostrophe finds nothing", u"S"_s, [](FiltrosCarga &f) { f.placa = {true, u"AB'1"_s}; },
         {}, {}},
        {"the plate", u"S"_s, [](FiltrosCarga &f) { f.placa = {true, u"ABC1D23"_s}; }, {u"001/1"_s}, {}},
        {"the driver", u"S"_s, [](FiltrosCarga &f) { f.motorista = {true, u"001"_s, u"   202"_s}; },
         {u"001/3"_s}, {}},
        {"the load number as stored", u"S"_s, [](FiltrosCarga &f) { f.carga = {true, u"001"_s, impcar::kCarga2}; },
         {u"001/2"_s}, {}},
        // the separation state is the delivery items' state: the loads that hold items in it,
        // with the totals of those items
        {"items still open", u"S"_s, [](FiltrosCarga &f) { f.situacao = {true, u"A"_s}; }, {u"001/3"_s}, {}},
        {"items picked", u"S"_s, [](FiltrosCarga &f) { f.situacao = {true, u"P"_s}; }, {u"001/1"_s, u"001/2"_s},
         {{u"001/1"_s, 500, 62.5, 4.0}}},
        {"the load value", u"S"_s, [](FiltrosCarga &f) { f.valorCarga = {true, u"400,00"_s, u"600,00"_s}; },
         {u"001/1"_s}, {}},
        {"the load weight", u"S"_s, [](FiltrosCarga &f) { f.pesoCarga = {true, u"63,00"_s, u"70,00"_s}; },
         {u"001/2"_s}, {}},
        {"the load volume", u"S"_s, [](FiltrosCarga &f) { f.volumeCarga = {true, u"4,05"_s, u"5,00"_s}; },
         {u"001/2"_s}, {}},
        {"the document value: the note's or the DAV's total", u"S"_s,
         [](FiltrosCarga &f) { f.valorDocumento = {true, u"250,00"_s, u"350,00"_s}; }, {u"001/1"_s}, {}},
        {"the documents' period, whole days", u"S"_s,
         [](FiltrosCarga &f) { f.periodo = {true, QDate(2024, 5, 4), QDate(2024, 5, 5)}; }, {u"001/1"_s}, {}},
        {"the creation day of the load", u"S"_s, [hoje](FiltrosCarga &f) { f.criacao = {true, hoje, hoje}; },
         {u"001/1"_s}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        FiltrosCarga f = Tipo(c.tipo);
        c.preenche(f);
        // The search is tried with filters that pass the validation, so a case that finds nothing
        // does so because of the data and not because of a badly filled group.
        ASSERT_TRUE(TdmIMPCAR::Validacao(f).isEmpty());
        // The result of the search tells whether it found a load; the plate with an apostrophe is
        // the case that expects false.
        EXPECT_EQ(dm.Pesquisa(f), !c.cargas.isEmpty());
        Query &q = *dm.qr_carga;
        EXPECT_EQ(impcar::Cargas(q), c.cargas);
        for (const Totais &t : c.totais) {
            ASSERT_TRUE(VaiParaCarga(q, t.carga)) << t.carga.toStdString();
            // The totals cover the items that pass the filter, not the whole load. Load 2 has 350
            // in all: the note filter leaves its DAV items with 200, the DAV filter leaves its
            // note items with 150.
            EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRCAR"_s).AsFloat(), t.valor) << t.carga.toStdString();
            EXPECT_DOUBLE_EQ(q.FieldByName(u"PESCAR"_s).AsFloat(), t.peso) << t.carga.toStdString();
            EXPECT_DOUBLE_EQ(q.FieldByName(u"VOLCAR"_s).AsFloat(), t.volume) << t.carga.toStdString();
        }
    }
}

TEST_F(DadosImpcarTest, TypedTextsAreBoundAndNumbersWrittenWithAPoint)
{
    FiltrosCarga f = Tipo(u"S"_s);
    f.cidadeContem = {true, u"D'OESTE"_s};
    // If this text were pasted into the statement, its quote would close the literal and the
    // DELETE would become SQL. The row count below shows that the table kept its rows.
    f.placa = {true, u"X'); DELETE FROM TT_ROM; --"_s};
    f.valorCarga = {true, u"1234,50"_s, u"2000"_s};
    f.nota = {true, u"001"_s, u"1'"_s, u"001"_s, u"   123"_s};
    EXPECT_FALSE(dm.Pesquisa(f));
    const QString sql = dm.qr_carga->SQL().Text();
    // None of these fragments may appear in the statement text, which shows that typed texts
    // travel as parameters.
    for (const QString &digitado : {u"D'OESTE"_s, u"DELETE"_s, u"1'"_s})
        EXPECT_FALSE(sql.contains(digitado)) << digitado.toStdString();
    // Numbers do go into the statement as literals, so the comma has to become a point first:
    // 1234,50 is written as 1234.50.
    EXPECT_TRUE(sql.contains(u"AND TAB.VLRCAR BETWEEN 1234.50 "_s)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(u"AND 2000 "_s));
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT count(*) FROM TT_ROM"_s), u"8"_s);
    // each part of the query is read-only but the mark; no ORDER BY
    EXPECT_FALSE(sql.contains(u"ORDER BY"_s));
    // The search above found nothing, so an unfiltered one is run before the columns are
    // inspected.
    ASSERT_TRUE(dm.Pesquisa(Tipo(u"S"_s)));
    for (const QString &campo : dm.qr_carga->FieldNames())
        EXPECT_EQ(dm.qr_carga->FieldByName(campo).ReadOnly(), campo.compare(u"VIRTUAL"_s, Qt::CaseInsensitive) != 0)
            << campo.toStdString();
    // the company name of the work branch comes with every search
    EXPECT_TRUE(dm.qr_fil->Active());
    EXPECT_EQ(dm.qr_fil->ParamByName(u"CODFIL"_s).AsString(), u"001"_s);
}

TEST_F(DadosImpcarTest, MarksStayInTheRowsAndListTheMarkedLoadsAsStored)
{
    ASSERT_TRUE(dm.Pesquisa(Tipo(u"S"_s)));
    Query &q = *dm.qr_carga;
    EXPECT_EQ(dm.QuantidadeMarcadas(), 0);
    EXPECT_EQ(dm.ListaCargasMarcadas(), u"()"_s);
    // SEQUEN is stored padded with blanks on the left, so the search needs the padded key and not
    // a bare 2.
    ASSERT_TRUE(q.Locate(u"SEQUEN"_s, impcar::kCarga2));
    // Remembered to check that marking or inverting the whole list brings the user back to the
    // same row.
    const int linha = q.RecNo();
    dm.MarcaTodos();
    EXPECT_EQ(dm.QuantidadeMarcadas(), 3);
    EXPECT_EQ(q.RecNo(), linha);
    // load 2 unmarked: the other two are listed, each key quoted, SEQUEN with its blanks
    q.Edit();
    q.FieldByName(u"VIRTUAL"_s).SetAsString(u"F"_s);
    q.Post();
    // Loads 1 and 3 are marked at this point, so the first inversion leaves load 2 alone and the
    // second brings back the other two.
    dm.InverteSelecao();
    EXPECT_EQ(dm.ListaCargasMarcadas(), u"(('001','         2'))"_s);
    dm.InverteSelecao();
    EXPECT_EQ(dm.QuantidadeMarcadas(), 2);
    const QString lista = dm.ListaCargasMarcadas();
    // Either order is accepted because the search has no ORDER BY, so the order of the rows is not
    // fixed.
    EXPECT_TRUE(lista == u"(('001','         1'),('001','         3'))"_s
                || lista == u"(('001','         3'),('001','         1'))"_s)
        << lista.toStdString();
    EXPECT_EQ(q.RecNo(), linha);
    // usable after IN, as the reports use it
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT count(*) FROM TT_ROM WHERE (CODFIL, SEQUEN) IN "_s + lista),
              u"2"_s);
    dm.DesmarcaTodos();
    EXPECT_EQ(dm.QuantidadeMarcadas(), 0);
    // a new search starts unmarked
    dm.MarcaTodos();
    // Three loads are marked just before, so a count of 0 after this search shows that old marks
    // are not carried over.
    ASSERT_TRUE(dm.Pesquisa(Tipo(u"S"_s)));
    EXPECT_EQ(dm.QuantidadeMarcadas(), 0);
}

namespace {

// One line of the report data: the delivery item, its document, the figures.
struct Linha {
    QString sequen, docume, codser;
    // A variant, so that a line can expect a NULL quantity, which is a different result from a
    // quantity of 0.
    QVariant contem;
    // In the expected lines vlrnot is contem times vlrite, as in item 111 with 3 x 100 = 300. Item
    // 115 has no quantity: its vlrnot is 0 while vlrite stays at 100.
    double pesbru, volume, vlrnot, vlrite, vlrfreori;
};

void ConfereLinhas(Query &q, const QList<Linha> &linhas)
{
    // The count comes first and stops the helper on a difference, so the loop below never reads
    // past the last row. Lines are compared by position, so their order is checked too.
    ASSERT_EQ(q.RecordCount(), linhas.size());
    q.First();
    for (const Linha &l : linhas) {
        SCOPED_TRACE(l.sequen.toStdString());
        EXPECT_EQ(q.FieldByName(u"SEQUEN"_s).AsString().trimmed(), l.sequen);
        EXPECT_EQ(q.FieldByName(u"DOCUME"_s).AsString(), l.docume);
        EXPECT_EQ(q.FieldByName(u"CODSER"_s).AsString().trimmed(), l.codser);
        if (l.contem.isNull())
            EXPECT_TRUE(q.FieldByName(u"CONTEM"_s).IsNull());
        else
            EXPECT_DOUBLE_EQ(q.FieldByName(u"CONTEM"_s).AsFloat(), l.contem.toDouble());
        EXPECT_DOUBLE_EQ(q.FieldByName(u"PESBRU"_s).AsFloat(), l.pesbru);
        EXPECT_DOUBLE_EQ(q.FieldByName(u"VOLUME"_s).AsFloat(), l.volume);
        EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRNOT"_s).AsFloat(), l.vlrnot);
        EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRITE"_s).AsFloat(), l.vlrite);
        EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRFREORI"_s).AsFloat(), l.vlrfreori);
        q.Next();
    }
}

} // namespace

TEST_F(DadosImpcarTest, TheCheckListOfTwoLoads)
{
    // Load 3 is found by the same search but left unmarked, and none of its items may appear in
    // the report.
    PesquisaEMarca(u"S"_s, {u"001/1"_s, u"001/2"_s});
    dm.AbreRelatorio(u"S"_s);
    Query &q = *dm.qr_con;
    QStringList esperados;
    // The dataset gives its field names in lower case, so the expected ones are lowered before the
    // comparison, which also fixes the order of the columns.
    for (const QString &c : TdmIMPCAR::CamposRelatorio())
        esperados << c.toLower();
    EXPECT_EQ(q.FieldNames(), esperados);
    EXPECT_EQ(esperados.size(), 65);
    // by load, customer, address, document and item: the cancelled note item never prints, the
    // missing item prints with weight and value 0; a DAV line carries the DAV's series; a
    // freight discount of 100 % and a DAV item of quantity 0 give a gross freight of 0
    ConfereLinhas(q, {
                         {u"115"_s, u"NF CF/002-124[2]"_s, u"CF"_s, QVariant(), 0, 0, 0, 100, 0},
                         {u"102"_s, u"Ped - 001/1"_s, u"D1"_s, 1.0, 12.5, 0.8, 100, 100, 10},
                         {u"111"_s, u"NF 1/001-123"_s, u"1"_s, 3.0, 37.5, 2.4, 300, 100, 0},
                         {u"119"_s, u"NF 1/001-125"_s, u"1"_s, 1.0, 40, 2.5, 150, 150, 0},
                         {u"108"_s, u"Ped - 001/1"_s, u"D1"_s, 2.0, 25, 1.6, 200, 100, 0},
                     });
    // The comparison above left the cursor past the last line. From here the rows are read in the
    // order listed: item 115, then 102, then 111.
    q.First();
    EXPECT_EQ(q.FieldByName(u"CARGAS"_s).AsString(), u"ABC1D23-001/1"_s);
    EXPECT_EQ(q.FieldByName(u"MOTORA"_s).AsString(), u"CARLOS"_s);
    EXPECT_EQ(q.FieldByName(u"CHVEND"_s).AsString(), u"RUA A, 10 - SE - SAO PAULO/SP - CEP 01001"_s);
    EXPECT_EQ(q.FieldByName(u"NOMPRO"_s).AsString(), u"MESA JANTAR"_s);
    EXPECT_EQ(q.FieldByName(u"NOMDIV"_s).AsString(), u"AZUL"_s);
    EXPECT_EQ(q.FieldByName(u"REGIAO"_s).AsString(), u"CENTRO"_s);
    q.Next();
    EXPECT_EQ(q.FieldByName(u"ORCNUMPED"_s).AsString(), u"00000001"_s);
    EXPECT_EQ(q.FieldByName(u"SERIEORC"_s).AsString(), u"D1"_s);
    // The freight charged on this line is 9, while the gross freight expected for the same item
    // above is 10.
    EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRFRE"_s).AsFloat(), 9);
    EXPECT_EQ(q.FieldByName(u"OBSORC"_s).AsString(), u"{\\rtf1\\ansi Entregar de manha}"_s);
    EXPECT_EQ(q.FieldByName(u"PERENT"_s).AsString(), QString());
    // the stock of the item's branch, summed over its sub-stocks
    EXPECT_DOUBLE_EQ(q.FieldByName(u"QTDEST"_s).AsFloat(),
                     logistica::Valor(suite->Geral(), u"SELECT sum(qtdest) FROM tt_sal WHERE codfil = '001'"
                                                      " AND codmat = '  302'"_s).toDouble());
    q.Next();
    EXPECT_EQ(q.FieldByName(u"CHVEND"_s).AsString(),
              u"AV B, 200 - AP 3 - CENTRO - SANTA BARBARA D'OESTE/SP - CEP 13450-000"_s);
    EXPECT_EQ(q.FieldByName(u"NOMCID"_s).AsString(), u"SANTA BARBARA D'OESTE"_s);
}

TEST_F(DadosImpcarTest, TheClosingOfTwoDeliveredLoadsListsTheNotesOfTheirManifests)
{
    PesquisaEMarca(u"F"_s, {u"001/7"_s, u"001/8"_s});
    // The report is opened from the marks just set, so it has to come after the search and on the
    // same module.
    dm.AbreRelatorio(u"F"_s);
    // the manifest note's items that come from each delivery item, by its note item or its DAV
    // item; the item carried by a cancelled line (120) does not print
    ConfereLinhas(*dm.qr_con, {
                                  {u"117"_s, u"NF 1/001-130"_s, u"1"_s, 1.0, 40, 2.5, 400, 400, 0},
                                  {u"118"_s, u"NF 1/001-130"_s, u"1"_s, 2.0, 25, 1.6, 200, 100, 20},
                                  {u"121"_s, u"NF 1/001-132"_s, u"1"_s, 1.0, 12.5, 0.8, 100, 100, 0},
                              });
    // A reference to the module's own query, so it also shows the new rows when the report is
    // opened again below.
    Query &q = *dm.qr_con;
    q.First();
    EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRFRE"_s).AsFloat(), 20);
    EXPECT_EQ(q.FieldByName(u"FLGROM"_s).AsString(), u"E"_s);
    q.Next();
    EXPECT_EQ(q.FieldByName(u"OBSORC"_s).AsString(), u"{\\rtf1\\ansi Subir pela escada}"_s);
    EXPECT_EQ(q.FieldByName(u"DOCITE"_s).AsInteger(), 2);

    // only the delivered state counts: an item still picked prints with weight and value 0
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'P' WHERE sequen = '       121'"_s);
    // The query is opened again to read the changed state. Item 121 had weight 12.5 and value 100
    // before; it must still be listed, now with 0 in both.
    dm.AbreRelatorio(u"F"_s);
    ASSERT_TRUE(q.Locate(u"SEQUEN"_s, u"       121"_s));
    EXPECT_DOUBLE_EQ(q.FieldByName(u"PESBRU"_s).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRNOT"_s).AsFloat(), 0);
    // Puts the delivered state back, because the database is shared with the other tests of the
    // suite.
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'E' WHERE sequen = '       121'"_s);
}
