// The purchase lookup offscreen on the demo purchases: the direct hit on either key part, the
// full document key dropping state and period, the state boxes, the period checks and the
// period written back to the session, the document read, and Enter in the grid not choosing.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlccom.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflccom.h"
#include "lookups/ljflcpar.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {


}  // namespace

// The tests lean on the base class for the shared suite, the form, the count of showings, the
// modal runner and W, which finds a widget of the form by name.
class AchaComTest : public LocalizadorTeste<TfrmAchaCom> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_com"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                  "db/demo/121_compras.sql"});
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        // These are session globals that the lookup reads for its starting period and can write
        // back, so they are set again before each test. Purchases 901 to 903 fall in this period.
        FilialTrabalho = u"001"_s;
        DataInicialPeriodo = QDate(2026, 3, 1);
        DataFinalPeriodo = QDate(2026, 3, 31);
        // The partner lookup is created before the purchase form and deleted after it, although no
        // test here uses it by name.
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmAchaCom(suite->Geral());
        form = new TfrmAchaCom;
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }
    // Trimmed and sorted, so cases can write "901" for the padded key and need not know the grid
    // order. A closed query gives an empty list, and an open one is left on its first row.
    QStringList Sequencias()
    {
        QStringList s;
        Query &q = dm->qrDin_Compra();
        if (!q.Active())
            return s;
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(u"SEQUEN"_s).AsString().trimmed();
        q.First();
        s.sort();
        return s;
    }

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaCom *dm = nullptr;
};

TEST_F(AchaComTest, DirectHitOnTheKeyAndTheDocumentRead)
{
    // The action does nothing, so a dialog that opens ends without a choice.
    AoMostrar([] {});
    QString f = u"001"_s, s = u"       902"_s;
    EXPECT_TRUE(form->LocalizaCompra(f, s));
    EXPECT_EQ(mostrado, 0);
    EXPECT_FALSE(dm->qrDin_Compra().Active());
    f = u"001"_s;
    s = QString();   // only the branch: no row, the dialog
    EXPECT_FALSE(form->LocalizaCompra(f, s));
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(s, QString());

    // The "x" is a marker: a read refused for its blank sequence must leave the caller's text
    // untouched.
    QString ff = u"x"_s, cf, cs, ss, nn;
    EXPECT_FALSE(form->ObtemDocumentoCompra(u"001"_s, u"  "_s, ff, cf, cs, ss, nn));
    EXPECT_EQ(ff, u"x"_s);
    ASSERT_TRUE(form->ObtemDocumentoCompra(u"001"_s, u"       901"_s, ff, cf, cs, ss, nn));
    // The supplier code comes back padded to six characters, as "   204". On the next line the
    // series is three wide and the number nine, while the trimmed text has no width checked.
    EXPECT_EQ(ff + cf, u"001   204"_s);
    EXPECT_EQ(cs.trimmed() + u"|"_s + ss + u"|"_s + nn, u"1|  1|     4001"_s);
    EXPECT_FALSE(dm->qrDin_Compra().Active());
}

TEST_F(AchaComTest, SearchConditions)
{
    // filtros runs inside the shown dialog, on a form built for that case. An empty sequencias
    // also demands the "Nenhuma compra" message.
    struct Caso {
        const char *nota;
        std::function<void()> filtros;
        QStringList sequencias;
    };
    auto fornecedor = [this](const QString &cod) {
        W<QCheckBox>("CheckBoxFor")->setChecked(true);
        DefineValorComboDominio(W<QComboBox>("edForFil"), u"001"_s);
        W<QLineEdit>("ComboDlgFor")->setText(cod);
    };
    // An empty num leaves the document key incomplete, which is how a case keeps the period in
    // force.
    auto documento = [this](const QString &ser, const QString &num) {
        W<QCheckBox>("ckDocumento")->setChecked(true);
        W<QLineEdit>("edNroSerie")->setText(ser);
        W<QLineEdit>("edNroNota")->setText(num);
    };
    const Caso casos[] = {
        {"the session period, every state", [] {}, {u"901"_s, u"902"_s, u"903"_s}},
        {"settled only",
         [&] {
             W<QCheckBox>("CheckBoxAbe")->setChecked(false);
             W<QCheckBox>("CheckBoxCan")->setChecked(false);
         },
         {u"901"_s}},
        {"no state box: every state",
         [&] {
             for (const char *c : {"CheckBoxEnt", "CheckBoxAbe", "CheckBoxCan"})
                 W<QCheckBox>(c)->setChecked(false);
         },
         {u"901"_s, u"902"_s, u"903"_s}},
        {"supplier", [&] { fornecedor(u"   207"_s); }, {u"903"_s}},
        {"full document key: any date and state",
         [&] {
             // Supplier 207 alone gives only 903, as 904 is outside the period. Adding series 1
             // and number 4004 completes the key and brings 904 in. The settled box is unticked to
             // show that the state no longer counts either.
             fornecedor(u"   207"_s);
             documento(u"1"_s, u"     4004"_s);
             W<QCheckBox>("CheckBoxEnt")->setChecked(false);
         },
         {u"904"_s}},
        {"without the number the period holds", [&] {
             // With the series but no number the period filters again: 904 is dropped by its date
             // and 903 by the document filter, so nothing is left.
             fornecedor(u"   207"_s);
             documento(u"1"_s, QString());
         },
         {}},
        {"branch", [&] {
             W<QCheckBox>("ckFilial")->setChecked(true);
             W<QDateEdit>("edInicial")->setDate(QDate(2026, 1, 1));
         },
         {u"901"_s, u"902"_s, u"903"_s}},
        {"purpose", [&] {
             W<QCheckBox>("ckFinalidade")->setChecked(true);
             DefineValorComboDominio(W<QComboBox>("edFINNFE"), u"2"_s);
         },
         {u"903"_s}},
        {"document type invoice-bill", [&] {
             W<QCheckBox>("ckTipoDocumento")->setChecked(true);
             W<QComboBox>("edTipoDocumento")->setCurrentIndex(1);
         },
         {u"902"_s}},
        {"a quote in the number", [&] {
             // The quote has to be searched as text: the case expects the ordinary "no purchase"
             // message, not a database error.
             fornecedor(u"   207"_s);
             documento(u"1"_s, u"4'"_s);
         },
         {}},
    };
    for (const Caso &c : casos) {
        // A form keeps its filters between calls, so each case gets a new one with the default
        // boxes. TearDown deletes the last of them.
        delete form;
        form = new TfrmAchaCom;
        QStringList achadas;
        AoMostrar([&] {
            c.filtros();
            // Cleared after the filters are set, so only messages from the search itself are
            // compared.
            respostas.Clear();
            form->btPesquisar()->click();
            achadas = Sequencias();
            // Checked on the full result, before the one-digit sequences are removed further down:
            // a case that expects nothing must not find even one of those.
            if (c.sequencias.isEmpty()) {
                EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma compra satisfaz a condição"_s}) << c.nota;
            }
        });
        QString f, s;
        form->LocalizaCompra(f, s);
        // the demo store's own purchases (one-digit sequences) are dated relative to today
        achadas.removeIf([](const QString &x) { return x.size() == 1; });
        EXPECT_EQ(achadas, c.sequencias) << c.nota;
        EXPECT_FALSE(dm->qrDin_Compra().Active()) << c.nota;   // closed on close
    }
}

TEST_F(AchaComTest, PeriodChecksAndThePeriodWrittenBack)
{
    AoMostrar([this] {
        EXPECT_EQ(W<QDateEdit>("edInicial")->date(), QDate(2026, 3, 1));
        // Tomorrow as the final date brings the first message. Then 1 February, earlier than the
        // initial 1 March, brings the second; the list is not cleared between them, so their order
        // is checked too.
        W<QDateEdit>("edFinal")->setDate(QDate::currentDate().addDays(1));
        form->btPesquisar()->click();
        W<QDateEdit>("edFinal")->setDate(QDate(2026, 2, 1));
        form->btPesquisar()->click();
        EXPECT_EQ(respostas.Texts(), (QStringList{u"Data final não pode ser maior que a de hoje"_s,
                                                  u"Data inicial não pode ser maior que a data final"_s}));
        // The period now runs from this date to today, so the test needs a clock on or after it;
        // otherwise the final date would come before the initial one.
        W<QDateEdit>("edInicial")->setDate(QDate(2026, 3, 5));
        W<QDateEdit>("edFinal")->setDate(QDate::currentDate());
        respostas.Clear();
        form->btPesquisar()->click();   // today is accepted
        EXPECT_TRUE(respostas.Texts().isEmpty());
        QTest::keyClick(form->Grade(), Qt::Key_Return);   // Enter in the grid does not choose
        EXPECT_TRUE(form->isVisible());
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    QString f, s;
    // Here true also reports a row chosen in the dialog, not only a direct hit as in the
    // classification lookup.
    ASSERT_TRUE(form->LocalizaCompra(f, s));
    EXPECT_EQ(f, u"001"_s);   // the first row of the result: branch 001
    QString ff, cf, cs, ss, nn;
    // The returned pair must work as a key, padding included, so it is passed on unchanged to read
    // the document.
    EXPECT_TRUE(form->ObtemDocumentoCompra(f, s, ff, cf, cs, ss, nn));
    // The session takes the dates left in the boxes when the row was chosen, replacing the March
    // period from SetUp.
    EXPECT_EQ(DataInicialPeriodo, QDate(2026, 3, 5));
    EXPECT_EQ(DataFinalPeriodo, QDate::currentDate());
}

TEST_F(AchaComTest, StatePictures)
{
    // For state A the flag decides the picture: 29 with it, 24 without.
    EXPECT_EQ(TfrmAchaCom::FiguraSituacao(u"A"_s, true), 29);
    EXPECT_EQ(TfrmAchaCom::FiguraSituacao(u"Q"_s, false), 50);
    EXPECT_EQ(TfrmAchaCom::FiguraSituacao(u"D"_s, false), 9);
    EXPECT_EQ(TfrmAchaCom::FiguraSituacao(u"A"_s, false), 24);
}

// Row colours and hatched freight cells through the grid's cell-colour event, as painted.
TEST_F(AchaComTest, RowColoursAndHatchedFreightCells)
{
    AoMostrar([this] {
        form->btPesquisar()->click();
        DBGrid *g = form->Grade();
        Query &q = dm->qrDin_Compra();
        // Colours are read from the running palette, so the checks do not depend on the style or
        // theme in use.
        const QColor face = QApplication::palette().color(QPalette::Button);
        const QColor realce = QApplication::palette().color(QPalette::Highlight);
        const int colFrete = g->ColumnIndex(u"FRECODSER"_s);
        const int colNota = g->ColumnIndex(u"NUMNOT"_s);
        // A failed ASSERT inside the lambda leaves only the lambda; the test is marked failed but
        // still runs on to the end of the lookup.
        ASSERT_GE(colFrete, 0);
        ASSERT_GE(colNota, 0);
        struct Caso {
            const char *sequen;
            bool naFace;      // returned or with freight: button face
            bool hachurada;   // no freight document: freight cells hatched
        };
        const Caso casos[] = {
            {"901", true, false},    // settled, with freight
            {"902", false, true},    // open, no freight
            {"903", true, true},     // returned, no freight
        };
        for (const Caso &c : casos) {
            // The row is searched by sequence because the result's order is not assumed. ValueAt
            // reads it without moving the current row, and -1 remains when the purchase is not
            // listed.
            int linha = -1;
            for (int r = 0; r < q.RecordCount(); ++r)
                if (q.ValueAt(r, q.FieldByName(u"SEQUEN"_s).Index()).toString().trimmed() == QLatin1String(c.sequen))
                    linha = r;
            ASSERT_GE(linha, 0) << c.sequen;
            const QRect celula(0, 0, 80, 20);
            const GridCellColors normal = g->CellColors(linha, colNota, false, celula);
            const GridCellColors escolhida = g->CellColors(linha, colNota, true, celula);
            // A plain row may have no background of its own, so 902 passes with an invalid colour
            // or with one other than the button face.
            EXPECT_EQ(normal.background.isValid() && normal.background == face, c.naFace) << c.sequen;
            // Selection does not cover the button face: 901 and 903 keep it when selected, while
            // 902 takes the highlight colour.
            EXPECT_EQ(escolhida.background, c.naFace ? face : realce) << c.sequen;
            EXPECT_EQ(g->CellColors(linha, colFrete, false, celula).picture.isNull(), !c.hachurada) << c.sequen;
            // The hatch belongs to the freight columns only, so the note number cell has no
            // picture in the very row whose freight cell is hatched.
            EXPECT_TRUE(g->CellColors(linha, colNota, false, celula).picture.isNull()) << c.sequen;
            // what the grid's painter draws: the hatch lines run where x + y = 8
            QImage tela(celula.size(), QImage::Format_RGB32);
            // White gives the highest gray value, so a pixel the painter never touches cannot pass
            // for a hatch line.
            tela.fill(Qt::white);
            {
                // The inner block ends the painter before the image's pixels are read.
                QPainter pintor(&tela);
                QStyleOptionViewItem opcao;
                opcao.initFrom(g->viewport());
                // Set after initFrom, which fills the rectangle with that of the whole viewport.
                opcao.rect = celula;
                g->itemDelegate()->paint(&pintor, opcao, g->model()->index(linha, colFrete));
            }
            // 1 + 7 and 7 + 1 both make 8, so both points lie on a hatch line. Gray below 96 of
            // 255 counts as drawn; for 901, which has freight, both must be lighter.
            for (const QPoint p : {QPoint(1, 7), QPoint(7, 1)})
                EXPECT_EQ(qGray(tela.pixel(p)) < 96, c.hachurada) << c.sequen;
        }
    });
    QString f, s;
    // The empty pair is no direct hit, so the dialog opens and the checks above run.
    form->LocalizaCompra(f, s);
}
