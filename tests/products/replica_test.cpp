// The grade replication driven as a user works it, offscreen, on the demo store: the black P
// and white M T-shirts copied to other products of the colour-and-size grade (the jeans and the
// polo, with prices and a replacement cost of their own, a deactivated shirt with an apostrophe
// in its name and reference and nothing below it, and a tank top that already holds black P).
// What arrives per table, the price options, the all-or-nothing conflict check, the filters of
// the search, a failing statement and the price option kept for the next opening.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdrepgra.h"
#include "products/ljfrepgra.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Created in SetUpTestSuite and deleted in TearDownTestSuite. It sits at file scope so that Conta
// and Texto, which are no members of the fixture, can reach the connection.
DatabaseSuite *suite = nullptr;

// Runs on the connection where SetUp opened the transaction, so it counts rows a case has written
// but not committed. It reads the first row without checking for one, so pass it only statements
// that always return a row, such as a count.
int Conta(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Reads the first column of the first row and keeps two kinds of absence apart: no row gives the
// marker for none, a row holding NULL gives the marker for null. A test can thus tell a price row
// copied without a price from one not copied at all. Callers cast numbers to text, so the decimals
// count: 49.9000 and not 49.90.
QString Texto(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).IsNull() ? u"<nulo>"_s : q.Fields(0).AsString();
}

// The two chosen items of the T-shirt: black P and white M.
const QStringList kItens{u"001;    1;1;11;"_s, u"001;    1;2;12;"_s};

}  // namespace

// The database is built once for all cases; form, answers and transaction are new for each. The
// members are public because the case tables hold lambdas taking a ReplicaGradeTest reference:
// TEST_F bodies belong to derived classes, which could not reach protected members through a
// reference to the base.
class ReplicaGradeTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"replica"_s);
        suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        // Products come before their grade items and those before the prices. tt_loja_extra is
        // filled last, from the source's tt_gra rows its foreign key points to. The tt_cxg row
        // gives black P something to copy there, so the comparison with the source is not merely
        // zero against zero.
        suite->Exec(
            u"INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   101', 'M') ON CONFLICT DO NOTHING;"
            u"INSERT INTO td_dep (codtab, desdep) VALUES (1, 'VESTUÁRIO'), (2, 'ACESSÓRIOS') ON CONFLICT DO NOTHING;"
            u"INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg)"
            u"  VALUES ('001', '001', '    1', 1, 11, '001', '    3');"
            // the cap made with a black P T-shirt: a row of the cap's, not of the T-shirt's
            u"INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins)"
            u"  VALUES ('001', '001', '    3', 100, 100, '001', '    1', 1, 11, 1);"
            u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, depart, class1,"
            u"                    filmar, codmar, tipmar, itemar, unidad, signat) VALUES"
            u"  ('001', '    6', 'CAMISA POLO', 'PIQUET', 'POL600', 1, '0', 1, 1, '001', '   101', 'M', 1, 'UN', 2),"
            u"  ('001', '    7', 'CAMISETA D''OURO', 'ESTAMPADA', 'OUR''700', 1, '0', 2, 2, NULL, NULL, NULL, NULL, 'UN', -1),"
            u"  ('001', '    8', 'REGATA', 'DRY FIT', 'REG800', 1, '0', 2, 3, NULL, NULL, NULL, NULL, 'UN', 2);"
            u"INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep, qtdmul) VALUES"
            u"  ('001', '    6', 3, 11, 'POL600-AZ-P', 30, 1),"
            u"  ('001', '    6', 3, 12, 'POL600-AZ-M', 0, 1),"
            u"  ('001', '    8', 1, 11, 'REG800-PT-P', 12, 1);"
            u"INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe) VALUES"
            u"  ('001', 1, '001', '    6', 3, 11, 55, 'R'), ('001', 1, '001', '    6', 3, 12, 50, 'R'),"
            u"  ('001', 2, '001', '    6', 3, 11, 0, 'R'), ('001', 2, '001', '    6', 3, 12, 40, 'R');"
            // a store's own table below the grade item
            u"CREATE TABLE tt_loja_extra (filmat char(3) NOT NULL, codmat char(5) NOT NULL,"
            u"  codcor integer NOT NULL, codtam integer NOT NULL, anotac varchar(30),"
            u"  CONSTRAINT fk_loja_extra_gra FOREIGN KEY (filmat, codmat, codcor, codtam)"
            u"    REFERENCES tt_gra (filmat, codmat, codcor, codtam));"
            u"INSERT INTO tt_loja_extra SELECT filmat, codmat, codcor, codtam, 'nota ' || refpro"
            u"  FROM tt_gra WHERE filmat = '001' AND codmat = '    1'"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // The ini file is outside the transaction and keeps what an earlier case stored, so the price
    // option is set back to 2 here, before the form exists and can read it.
    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        IniFile(ArquivoIni()).WriteInteger(u"REPLICA_GRADE"_s, u"PRECO_CUSTO"_s, 2);
        form = new TfrmReplicaGrade;
        form->resize(1100, 560);
        // PostgreSQL also rolls back CREATE TABLE, CREATE FUNCTION and CREATE TRIGGER, so the
        // cases may create objects of their own without dropping them.
        suite->Geral().StartTransaction();   // each case's writes are undone in TearDown
    }
    // The runner set by Replica refers to the acao of that call, which is gone by now, so it is
    // removed before anything else. The form is deleted while the transaction is still open.
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete form;
        suite->Geral().Rollback();
        DefineTipoBanco(0);
    }

    // Opens the dialog on the two items; acao works it while it shows.
    bool Replica(const std::function<void()> &acao, const QStringList &itens = kItens)
    {
        // Stands in for the modal loop: the dialog is shown, acao sends its keys synchronously,
        // and the result is read once it returns. No user is waited for, so acao must do
        // everything the case needs.
        SetModalRunner([&](QDialog &d) {
            // Starting from Rejected, an acao that leaves the dialog open counts as a cancelled
            // replication; the case has to get the dialog accepted to see true.
            d.setResult(QDialog::Rejected);
            d.show();
            acao();
            const int r = d.result();
            d.hide();
            return r;
        });
        // The source product is passed as the bare code 1, while its rows in the tables carry the
        // code padded to five characters.
        return form->Replica(u"1"_s, itens);
    }
    // Sends real key events instead of setting the text, so the field's own key handling takes
    // part. Whatever the field held is selected and erased first.
    void Digita(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    // F4 with the focus in the name field.
    void Pesquisa() { QTest::keyClick(form->edNomeInicia, Qt::Key_F4); }
    // The basic references the grid shows, in order.
    QStringList Achados()
    {
        // Walks the form's own dataset, not a copy, and leaves it at the end; code that needs a
        // current row must set it again. Before a search the query is closed and the list is
        // empty. A product without basic reference appears as an empty string.
        QStringList r;
        Query *q = form->Dados()->qr_Pro;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(u"REFBAS"_s).AsString().trimmed();
        return r;
    }
    // Ticks the rows of the grid whose basic reference is listed, with the space key.
    void Marca(const QStringList &referencias)
    {
        // Relies on grid row i being entry i of Achados, so ticking must not reorder the rows. A
        // reference that was not found is skipped silently; the case notices only through its
        // later expectations.
        DBGrid *g = form->grPro;
        const QStringList achados = Achados();
        g->setFocus();
        for (int i = 0; i < achados.size(); ++i)
            if (referencias.contains(achados[i])) {
                // The space key acts on the current cell, so the VIRTUAL column of the row is made
                // current before the key is sent.
                g->setCurrentIndex(g->model()->index(i, g->ColumnIndex(u"VIRTUAL"_s)));
                QTest::keyClick(g, Qt::Key_Space);
            }
    }
    // Chooses the combo box item of that code with the arrow keys.
    void Escolhe(QComboBox *c, const QString &codigo)
    {
        // Home gives a known start, then Down is pressed until the code behind the shown item
        // matches. The bound on count ends the loop for a code that is not in the list, leaving
        // the last item chosen.
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < c->count() && ValorComboDominio(c) != codigo; ++i)
            QTest::keyClick(c, Qt::Key_Down);
    }
    // Chooses the price option with the keyboard.
    void Preco(int opcao)
    {
        // The option is the index in the list: Home goes to 0 and each Down adds one, so option 2
        // takes two presses.
        form->cbPreco->setFocus();
        QTest::keyClick(form->cbPreco, Qt::Key_Home);
        for (int i = 0; i < opcao; ++i)
            QTest::keyClick(form->cbPreco, Qt::Key_Down);
    }
    // Searches every product of the grade (the slow search is confirmed), ticks and confirms.
    bool ReplicaPara(const QStringList &referencias, int opcao)
    {
        // No filter is filled in, so the search asks for confirmation and respostas answers it.
        // The option is chosen after ticking, and F12 goes to the grid.
        return Replica([&] {
            Pesquisa();
            Marca(referencias);
            Preco(opcao);
            QTest::keyClick(form->grPro, Qt::Key_F12);
        });
    }
    // The product code must come padded as stored, for instance four spaces and a 6. The condition
    // is appended after AND, so one containing OR needs parentheses of its own.
    int Linhas(const QString &tabela, const QString &codmat, const QString &condicao = QString())
    {
        return Conta(u"SELECT count(*) FROM "_s + tabela + u" WHERE filmat = '001' AND codmat = '"_s + codmat + u"'"_s
                     + (condicao.isEmpty() ? QString() : u" AND "_s + condicao));
    }

    // Owned by the fixture. Cases that loop delete it and create another at once, so that TearDown
    // always finds a live form to delete.
    TfrmReplicaGrade *form = nullptr;
    // Answers the message boxes and records them in order. The record builds up within a test, so
    // loops that check the messages of one case call Clear first.
    ScriptedAnswerer respostas;
};

// Replicates two items to three of the four products found, then checks the rows table by table
// against the source and the statements in the form's log.
TEST_F(ReplicaGradeTest, ChosenItemsReachEveryTargetOneStatementPerTable)
{
    const bool ok = Replica([&] {
        Pesquisa();   // no name: the slow search is confirmed (first answer, Yes)
        EXPECT_EQ(Achados(), (QStringList{u"CAL200"_s, u"POL600"_s, u"OUR'700"_s, u"REG800"_s}));
        Marca({u"CAL200"_s, u"POL600"_s, u"OUR'700"_s});
        SalvaTela(form, u"replica_grade"_s);
        Preco(0);   // "Mesmo da Origem"
        QTest::keyClick(form->grPro, Qt::Key_F12);
    });
    ASSERT_TRUE(ok) << respostas.Texts().join(u" | "_s).toStdString();
    // The question about the slow search is the only message: a replication that succeeds adds
    // none.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().text, u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s);

    struct Caso {
        const char *tabela;
        bool copiada;
    };
    // A table marked true must end with as many rows for each target as the source has; tt_ean,
    // marked false, must have none.
    const Caso casos[] = {{"tt_gra", true},  {"tt_pre", true},        {"tt_pxf", true}, {"tt_ref", true},
                          {"tt_cxg", true}, {"tt_loja_extra", true}, {"tt_ean", false}};
    // Names the two pairs, not every mix of the two colours and two sizes. The polo's own items,
    // of colour 3, stay out of the count, so what is counted there can only be copies.
    const QString itens = u"((codcor = 1 AND codtam = 11) OR (codcor = 2 AND codtam = 12))"_s;
    for (const char *destino : {"    2", "    6", "    7"})
        for (const Caso &c : casos) {
            const QString t = QString::fromLatin1(c.tabela);
            EXPECT_EQ(Linhas(t, QString::fromLatin1(destino), itens), c.copiada ? Linhas(t, u"    1"_s, itens) : 0)
                << c.tabela << " '" << destino << "'";
        }
    // the new items carry no reference and the source's figures; their balances are empty
    EXPECT_EQ(Linhas(u"tt_gra"_s, u"    7"_s, u"refpro IS NULL AND cusrep = 19.90"_s), 2);
    // Rows in tt_sal are tolerated as long as both figures are zero. The log check at the end
    // shows that the replication itself inserts none.
    EXPECT_EQ(Linhas(u"tt_sal"_s, u"    7"_s, u"(qtdest <> 0 OR reserv <> 0)"_s), 0);
    // The polo had prices only for colour 3, so the colour 1 row is the copy, here with the
    // source's 49.90 and not the polo's 55 or 50.
    EXPECT_EQ(Texto(u"SELECT precov::text FROM tt_pre WHERE codmat = '    6' AND codpre = 1 AND codcor = 1"_s), u"49.9000"_s);
    // The note was built from the source's refpro, so its text tells which source row was copied:
    // white M.
    EXPECT_EQ(Texto(u"SELECT anotac FROM tt_loja_extra WHERE codmat = '    2' AND codcor = 2"_s), u"nota CAM100-BR-M"_s);
    EXPECT_EQ(Linhas(u"tt_gra"_s, u"    8"_s), 1);   // not ticked
    // no product outside the targets gains a row: the cap's input stays the source's item
    EXPECT_EQ(Linhas(u"tt_itp"_s, u"    3"_s), 1);

    // per table one INSERT over the pairs of item and target
    QStringList comandos = form->mmLog->toPlainText().split(u';');
    // Empty pieces are removed twice, because a piece of nothing but line breaks becomes empty
    // only after trimming. The split assumes that no statement in the log has a semicolon within
    // it.
    comandos.removeAll(QString());
    for (QString &c : comandos)
        c = c.trimmed();
    comandos.removeAll(QString());
    ASSERT_FALSE(comandos.isEmpty());
    QStringList tabelas;
    for (const QString &c : comandos) {
        // The first line of a statement names its table, so it serves as the key for finding a
        // table written twice.
        tabelas << c.split(QRegularExpression(u"[\r\n\u2029]+"_s)).first().trimmed();
        EXPECT_FALSE(c.contains(u"UNION ALL"_s)) << c.left(60).toStdString();
    }
    // removeDuplicates returns how many entries it dropped; zero means no table had a second
    // INSERT.
    EXPECT_EQ(tabelas.removeDuplicates(), 0) << tabelas.join(u", "_s).toStdString();
    EXPECT_TRUE(tabelas.contains(u"INSERT INTO tt_loja_extra"_s)) << tabelas.join(u", "_s).toStdString();
    EXPECT_FALSE(tabelas.contains(u"INSERT INTO tt_ean"_s));
    EXPECT_FALSE(tabelas.contains(u"INSERT INTO tt_sal"_s));
}

// A target is taken by its key: a product without basic reference gets the items too, and a
// store's own table whose rows the database numbers (a serial key, an identity column) is
// copied with numbers of its own.
TEST_F(ReplicaGradeTest, ATargetWithoutBasicReferenceAndAStoresNumberedTableGetTheirRows)
{
    // GENERATED BY DEFAULT accepts a value supplied by the statement, so copying the source's
    // ordem would raise no error; only the count of distinct values below reveals it.
    suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, signat)"
                u"  VALUES ('001', '    9', 'SEM REFERENCIA', 'LISA', NULL, 1, '0', 'UN', 2);"
                u"CREATE TABLE tt_loja_serial (numero serial PRIMARY KEY, ordem integer GENERATED BY DEFAULT AS IDENTITY,"
                u"  filmat char(3) NOT NULL, codmat char(5) NOT NULL, codcor integer NOT NULL, codtam integer NOT NULL,"
                u"  anotac varchar(30),"
                u"  CONSTRAINT fk_loja_serial_gra FOREIGN KEY (filmat, codmat, codcor, codtam)"
                u"    REFERENCES tt_gra (filmat, codmat, codcor, codtam));"
                u"INSERT INTO tt_loja_serial (filmat, codmat, codcor, codtam, anotac)"
                u"  SELECT filmat, codmat, codcor, codtam, 'serial ' || refpro FROM tt_gra"
                u"   WHERE filmat = '001' AND codmat = '    1'"_s);
    const bool ok = Replica([&] {
        Digita(form->edNomeInicia, u"SEM"_s);
        Pesquisa();
        EXPECT_EQ(Achados(), QStringList{QString()});
        // The empty string matches the product without basic reference, the single row the name
        // filter left.
        Marca({QString()});
        QTest::keyClick(form->grPro, Qt::Key_F12);
    });
    ASSERT_TRUE(ok) << respostas.Texts().join(u" | "_s).toStdString();
    const QString itens = u"((codcor = 1 AND codtam = 11) OR (codcor = 2 AND codtam = 12))"_s;
    EXPECT_EQ(Linhas(u"tt_gra"_s, u"    9"_s), 2);
    // The price option stays at the 2 written by SetUp. Price rows are still created under it, so
    // their number equals the source's although the prices are not carried over.
    EXPECT_EQ(Linhas(u"tt_pre"_s, u"    9"_s, itens), Linhas(u"tt_pre"_s, u"    1"_s, itens));
    EXPECT_EQ(Linhas(u"tt_loja_serial"_s, u"    9"_s), 2);
    // Both columns free of repeats give twice the row count: with 4 rows, 4 + 4 = 8. One repeated
    // number in either column makes the sum smaller.
    EXPECT_EQ(Conta(u"SELECT count(DISTINCT numero) + count(DISTINCT ordem) FROM tt_loja_serial"_s),
              2 * Conta(u"SELECT count(*) FROM tt_loja_serial"_s));
    EXPECT_EQ(Texto(u"SELECT anotac FROM tt_loja_serial WHERE codmat = '    9' AND codcor = 2 AND codtam = 12"_s),
              u"serial CAM100-BR-M"_s);
}

// Option 2 gives zeros, option 0 the source's figures. Option 1 uses the target's own: for the
// polo 50 out of 55 and 50, 40 out of 0 and 40, and 30 out of 30 and 0, so a zero is not taken as
// a price. A target with no figures gets NULL in rows that do exist.
TEST_F(ReplicaGradeTest, PriceOptionsSetTheTargetsPriceAndReplacementCost)
{
    struct Caso {
        int opcao;
        const char *destino;
        const char *precoVarejo, *precoAtacado, *custo;
    };
    // polo: retail prices 55 and 50, wholesale 0 and 40, replacement costs 30 and 0; the
    // deactivated shirt has none of them
    const Caso casos[] = {
        {2, "    6", "0.0000", "0.0000", "0.0000"},
        {1, "    6", "50.0000", "40.0000", "30.0000"},
        {1, "    7", "<nulo>", "<nulo>", "<nulo>"},
        {0, "    6", "49.9000", "42.4150", "19.9000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.opcao);
        SCOPED_TRACE(c.destino);
        // Three cases write to the same polo. Without going back to this point, the second would
        // find the items already there and be stopped by the conflict check.
        suite->Exec(u"SAVEPOINT caso"_s);
        const QString destino = QString::fromLatin1(c.destino);
        // Marca ticks by basic reference, while the table of cases names the product code, so the
        // reference is looked up first.
        const QString referencia = Texto(u"SELECT refbas FROM tt_pro WHERE codmat = '"_s + destino + u"'"_s);
        ASSERT_TRUE(ReplicaPara({referencia}, c.opcao)) << respostas.Texts().join(u" | "_s).toStdString();
        const QString item = u"filmat = '001' AND codmat = '"_s + destino + u"' AND codcor = 1 AND codtam = 11"_s;
        EXPECT_EQ(Texto(u"SELECT precov::text FROM tt_pre WHERE codpre = 1 AND "_s + item), QString::fromLatin1(c.precoVarejo));
        EXPECT_EQ(Texto(u"SELECT precov::text FROM tt_pre WHERE codpre = 2 AND "_s + item), QString::fromLatin1(c.precoAtacado));
        EXPECT_EQ(Texto(u"SELECT cusrep::text FROM tt_gra WHERE "_s + item), QString::fromLatin1(c.custo));
        suite->Exec(u"ROLLBACK TO SAVEPOINT caso"_s);
        delete form;
        form = new TfrmReplicaGrade;
        form->resize(1100, 560);
    }
}

// The polo is free and the tank top holds black P. An unchanged count of tt_gra shows that the
// polo got nothing either, and the message names only black P, not the white M that the tank top
// lacks.
TEST_F(ReplicaGradeTest, ATargetHoldingAChosenItemBlocksEveryTargetAndIsListed)
{
    const int grades = Conta(u"SELECT count(*) FROM tt_gra"_s);
    bool emResultado = false;
    const bool ok = Replica([&] {
        Pesquisa();
        Marca({u"POL600"_s, u"REG800"_s});
        QTest::keyClick(form->grPro, Qt::Key_F12);
        // Read inside acao, because the dialog is hidden once acao returns.
        emResultado = form->isVisible() && form->EstadoResultado();
        // no target ticked
        QTest::mouseClick(form->btDesmarcar, Qt::LeftButton);
        QTest::keyClick(form->grPro, Qt::Key_F12);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(emResultado);
    // The three messages in order: the slow search question, the list of conflicts, and the notice
    // after F12 with nothing ticked.
    ASSERT_EQ(respostas.Shown().size(), 3) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(respostas.Shown()[1].text,
              u"Os seguintes produtos já possuem alguma das grades selecionadas: \r\nREG800 - REGATA - (PRETO-P)"_s);
    EXPECT_EQ(respostas.Shown()[1].caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown()[2].text, u"Nenhum produto foi selecionado!"_s);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_gra"_s), grades);
}

// Each case fills one filter on a fresh form and compares the references found, order included.
// The apostrophes check that a quote in the typed text reaches the database as data instead of
// ending the literal.
TEST_F(ReplicaGradeTest, EachFilterNarrowsTheSearchAndTheSourceIsNeverListed)
{
    struct Caso {
        const char *nome;
        std::function<void(ReplicaGradeTest &)> preenche;
        QStringList esperados;
    };
    const QList<Caso> casos = {
        {"name starts with", [](ReplicaGradeTest &t) { t.Digita(t.form->edNomeInicia, u"camisa"_s); }, {u"POL600"_s}},
        {"name contains, with an apostrophe",
         [](ReplicaGradeTest &t) { t.Digita(t.form->edNomeContem, u"D'OURO"_s); }, {u"OUR'700"_s}},
        {"name contains the technical details",
         [](ReplicaGradeTest &t) { t.Digita(t.form->edNomeContem, u"SLIM"_s); }, {u"CAL200"_s}},
        {"brand starts with", [](ReplicaGradeTest &t) { t.Digita(t.form->edMarcaInicia, u"ARAPU"_s); }, {u"POL600"_s}},
        {"brand contains, with an apostrophe",
         [](ReplicaGradeTest &t) { t.Digita(t.form->edMarcaContem, u"JEANS'"_s); }, {}},
        {"basic reference with an apostrophe",
         [](ReplicaGradeTest &t) {
             QTest::mouseClick(t.form->ckBasica, Qt::LeftButton);
             QTest::keyClicks(t.form->edReferencia, u"our'700"_s);
         },
         {u"OUR'700"_s}},
        {"deactivated", [](ReplicaGradeTest &t) { QTest::mouseClick(t.form->rbDesativados, Qt::LeftButton); },
         {u"OUR'700"_s}},
        {"active",
         [](ReplicaGradeTest &t) { QTest::mouseClick(t.form->rbAtivos, Qt::LeftButton); },
         {u"CAL200"_s, u"POL600"_s, u"REG800"_s}},
        {"department",
         [](ReplicaGradeTest &t) {
             t.form->pcFiltros->setCurrentWidget(t.form->tsOutros);
             QTest::mouseClick(t.form->ckDepartamento, Qt::LeftButton);
             t.Escolhe(t.form->cbDepartamento, u"2"_s);
         },
         {u"OUR'700"_s, u"REG800"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        respostas.Clear();
        QStringList achados;
        // The result is ignored: acao only searches and never confirms, so the dialog comes back
        // as rejected.
        Replica([&] {
            c.preenche(*this);
            // F4 goes to the search button and not to the name field, since the department case
            // has switched to another tab.
            QTest::keyClick(form->btPesquisar, Qt::Key_F4);
            achados = Achados();
        });
        EXPECT_EQ(achados, c.esperados) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_FALSE(achados.contains(u"CAM100"_s));
        if (c.esperados.isEmpty()) {
            ASSERT_FALSE(respostas.Shown().isEmpty());
            // Only the last message is compared, as the slow search question may come before it.
            EXPECT_EQ(respostas.Shown().last().text, u"Nenhum produto satisfaz a condição"_s);
        }
        // A new form starts with empty filters; otherwise each case would search with those of the
        // earlier cases added to its own.
        delete form;
        form = new TfrmReplicaGrade;
        form->resize(1100, 560);
    }
}

// Each case must be stopped with one message and no search. The first three fill in no usable
// filter, so a check made after the slow search question would show up as a second message.
TEST_F(ReplicaGradeTest, SearchChecksStopBeforeSearching)
{
    struct Caso {
        const char *nome;
        std::function<void(ReplicaGradeTest &)> preenche;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"basic reference empty", [](ReplicaGradeTest &t) { QTest::mouseClick(t.form->ckBasica, Qt::LeftButton); },
         u"Informe o código da referência básica do produto"_s},
        {"producer without code",
         [](ReplicaGradeTest &t) {
             t.form->pcFiltros->setCurrentWidget(t.form->tsOutros);
             QTest::mouseClick(t.form->ckProdutor, Qt::LeftButton);
         },
         u"Informe o produtor"_s},
        {"class without code",
         [](ReplicaGradeTest &t) {
             t.form->pcFiltros->setCurrentWidget(t.form->tsOutros);
             QTest::mouseClick(t.form->ckClasse, Qt::LeftButton);
         },
         u"Informe a classe"_s},
        {"slow search refused", [](ReplicaGradeTest &t) { t.respostas.Queue(7); },
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        respostas.Clear();
        bool filtros = false;
        Replica([&] {
            c.preenche(*this);
            QTest::keyClick(form->btPesquisar, Qt::Key_F4);
            // Checked while the dialog is open: it still shows the filters and the product query
            // was never opened.
            filtros = !form->EstadoResultado() && !form->Dados()->qr_Pro->Active();
        });
        EXPECT_TRUE(filtros);
        ASSERT_EQ(respostas.Shown().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(respostas.Shown().first().text, c.mensagem);
        delete form;
        form = new TfrmReplicaGrade;
        form->resize(1100, 560);
    }
}

// The trigger makes the insert into tt_loja_extra fail, a table for which the chosen items have
// source rows. The rest of the replication must then be undone as well, while the dialog stays on
// the result for another try.
TEST_F(ReplicaGradeTest, AFailingStatementLeavesNothingAndKeepsTheResult)
{
    suite->Exec(u"CREATE FUNCTION falha_extra() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN RAISE EXCEPTION 'falha de teste'; END $$;"
                u"CREATE TRIGGER tg_falha BEFORE INSERT ON tt_loja_extra FOR EACH ROW EXECUTE FUNCTION falha_extra()"_s);
    const int grades = Conta(u"SELECT count(*) FROM tt_gra"_s);
    const int precos = Conta(u"SELECT count(*) FROM tt_pre"_s);
    bool emResultado = false;
    const bool ok = Replica([&] {
        Pesquisa();
        Marca({u"POL600"_s});
        QTest::keyClick(form->grPro, Qt::Key_F12);
        emResultado = form->isVisible() && form->EstadoResultado();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(emResultado);
    ASSERT_FALSE(respostas.Shown().isEmpty());
    EXPECT_TRUE(respostas.Shown().last().text.startsWith(u"Erro ao replicar grade!\r\n"_s))
        << respostas.Shown().last().text.toStdString();
    // PostgreSQL refuses queries in a transaction after an error until it is rolled back, at least
    // to a savepoint. That these counts run at all shows that the failure was undone inside the
    // transaction opened by SetUp.
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_gra"_s), grades);
    EXPECT_EQ(Conta(u"SELECT count(*) FROM tt_pre"_s), precos);
}

// The option is kept even though the dialog is closed without replicating.
TEST_F(ReplicaGradeTest, ThePriceOptionComesBackAtTheNextOpening)
{
    int mostrada = -1;
    Replica([&] {
        EXPECT_EQ(form->cbPreco->currentIndex(), 2);   // "Não Replicar" by default
        Pesquisa();
        Preco(1);
        QTest::keyClick(form->grPro, Qt::Key_Escape);   // back to the filters
        QTest::keyClick(form->edNomeInicia, Qt::Key_Escape);   // closes
    });
    // With the old form gone, the second one can get the option only from the ini file.
    delete form;
    form = new TfrmReplicaGrade;
    Replica([&] { mostrada = form->cbPreco->currentIndex(); });
    EXPECT_EQ(mostrada, 1);
    // The fallback of -1 makes a missing key fail the check instead of passing for a stored
    // option.
    EXPECT_EQ(IniFile(ArquivoIni()).ReadInteger(u"REPLICA_GRADE"_s, u"PRECO_CUSTO"_s, -1), 1);
}
