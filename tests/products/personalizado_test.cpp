// The last tabs of the product screen against the demo store: the custom fields of the product
// and of its grade items (an installation's TP_GRA with a text, a number and a date column, a
// TP_PRO with one column), the production indexes, the nutrition facts, the e-commerce text
// and the commands that save first. Product 001/80 has three grade items; a second station is
// a connection of its own that reads what the save wrote.
#include "tela_produto.h"

#include "foundation/ljuupsql.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljfdupro.h"
#include "products/ljfedihtml.h"
#include "support/teclado.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <memory>

namespace produto {
namespace {

// Drives the product screen through its widgets and data module against a demo database, then
// compares what the screen shows, what its datasets hold and what a save left in the tables. This
// first script runs once, when a suite's store is created; the second runs in each Prepara, before
// a new data module and a new screen load product 80, so cases share a store but start from the
// same custom rows. A case queues the answers to the save's questions before it presses F12, and
// reads the outcome through a second connection, which sees committed rows only. Dialogs are
// answered by a modal runner that the case installs and later sets back to null.
const char *const kProduto80 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', '   80', 'PRODUTO DE TESTE', 'TESTE', 'PRODUTO DE TESTE', 'TST80', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0) - interval '1 day');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   80', 1, 11, 'TST80P', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   80', 1, 12, 'TST80M', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   80', 1, 13, 'TST80G', 1, 'T', 'UN', 'UN', 1, 10);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   80', 'SP', 0, 902, '0', 'F', 'N');
-- the installation's custom columns and their titles
ALTER TABLE tp_gra ADD COLUMN obsgra varchar(40), ADD COLUMN pesgra numeric(12,3), ADD COLUMN datgra timestamp(0);
ALTER TABLE tp_pro ADD COLUMN webpro varchar(30);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil) VALUES
  ('PGRA', 'OBSGRA', 'Observação', 'Observação do item', 'C', NULL),
  ('PGRA', 'PESGRA', 'Peso', 'Peso do item', 'F', NULL),
  ('PGRA', 'DATGRA', 'Lançamento', 'Data de lançamento', 'D', NULL),
  ('PPRO', 'WEBPRO', 'Vitrine', 'Vitrine da loja web', 'C', NULL)
ON CONFLICT DO NOTHING;
-- no characterization in use, of the product or of its grade items (the custom pages' second
-- tabs stay hidden and the save asks for no attribute)
UPDATE td_crt SET usodet = 'E' WHERE usodet IN ('G', 'P');
CREATE OR REPLACE FUNCTION teste_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'gravação recusada pelo teste';
END $$;
)";

// The custom rows, laid again before each case: items P and M have theirs, G has none.
const char *const kPersonalizados = R"(
DROP TRIGGER IF EXISTS tg_falha ON tp_gra;
UPDATE tp_lay SET podnul = 'T' WHERE codtab = 'PGRA';
DELETE FROM tp_gra WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tp_pro WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_itp WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_nut WHERE filmat = '001' AND codmat = '   80';
UPDATE tt_gra SET graati = 'T' WHERE filmat = '001' AND codmat = '   80';
UPDATE tt_pro SET signat = 2, desdet = NULL WHERE filmat = '001' AND codmat = '   80';
INSERT INTO tp_gra (filmat, codmat, codcor, codtam, obsgra, pesgra, datgra) VALUES
  ('001', '   80', 1, 11, 'ALGODAO', 1.250, '2024-03-05 00:00:00'),
  ('001', '   80', 1, 12, 'MALHA', 2.000, '2024-03-05 14:30:00');
INSERT INTO tp_pro (filmat, codmat, webpro) VALUES ('001', '   80', 'VERAO');
)";

// The screen the cases use: it runs the product form's real save but answers the remaining hooks
// with neutral values (nothing in use, not a kit, not a fuel class), so a save here depends on the
// custom tabs and not on those checks.
class TelaPersonalizada : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    bool Salva() override
    {
        // Recorded before the save runs, so a save that fails is in the list as well; the copy
        // case needs this to tell "the save was tried and failed" from "the command stopped before
        // saving".
        chamadas << u"Salva"_s;
        // The qualified call goes straight to the product form's save, past whatever the direct
        // base does in its own override.
        return TfrmProduto::Salva();
    }
    // the operations of the other tabs still being built
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    bool ClasseCombustivel() override { return false; }
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
    void ApagaPrecosItemGrade(const QString &, const QString &) override {}
    bool EhModeloNCM(const QString &, const QString &) override { return false; }
    void AplicaModeloNCM(int, const QString &) override {}
    void cb_UnidadChange() override {}
};

class PersonalizadoTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        // The store is made once for the whole suite. The product script adds columns with a plain
        // ALTER TABLE, which fails on a second run against the same database, so it belongs here
        // and not in SetUp.
        suite = NovaLoja(u"produto_personalizado"_s);
        suite->Exec(QString::fromUtf8(kProduto80));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        // A global, so the old value is kept and put back in TearDown; otherwise the setting would
        // leak into the next case.
        tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
        estacao = std::make_unique<Connection>(u"estacao_b"_s);
        // Same parameters but a connection name of its own, which gives a separate database
        // session: rows the screen has not committed are invisible to it.
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        // The hook is static and is replaced by an empty function for the length of the case; the
        // old one waits in recalculo until TearDown.
        recalculo = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, [](QWidget *) {});
        // the grade lookup: a direct hit for a reference the store has
        LocalizadoresPrograma().LocalizaGrade = [this](QString &refpro, bool) {
            // A hit needs exactly one grade item with the reference: an empty reference or one
            // shared by two items is not found. The query goes through the second station, so a
            // reference typed on the screen but not yet committed does not count.
            return !refpro.isEmpty() && B(u"SELECT count(*) FROM tt_gra WHERE refpro = '"_s + refpro + u"'"_s) == u"1"_s;
        };
    }
    void TearDown() override
    {
        // The lookup holds this fixture and reads through estacao, so it is taken away before that
        // connection is destroyed.
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        TfrmProduto::AtualizacaoImpostosFornecedor = recalculo;
        TipoBancoLogin = tipoBanco;
        estacao.reset();
        TelaProduto::TearDown();
    }
    // The screen with product 001/80 in edit mode, every combo showing its value.
    void Prepara(const QString &dados = {})
    {
        // The reset comes first and the case's own SQL after it, so that SQL can alter the rows
        // just laid, such as giving item 12 a picture. Both run before the load, because the
        // screen works on the rows it read then.
        suite->Exec(QString::fromUtf8(kPersonalizados));
        if (!dados.isEmpty())
            suite->Exec(dados);
        // The old screen goes before its data module, so no widget is left bound to a dataset that
        // is gone. Deleting a null pointer is harmless, which covers a first call without a
        // screen.
        delete tela.data();
        dm.reset();
        dm = std::make_unique<TdmProduto>();
        tp = new TelaPersonalizada;
        tela = tp;
        // With this attribute on, closing the window would delete it while the case still looks at
        // it; the object is deleted explicitly instead.
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        tela->FormCreate();
        W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, u"1"_s);
        Carrega(u"80"_s);
        ASSERT_TRUE(tela->Edicao());
        // The load records calls too. Emptying the list here means that what a case finds in it
        // later comes from the case's own actions.
        tela->chamadas.clear();
        tela->EstadosFiliais() = {u"SP"_s};
        dm->Produto->Edit();
        // Three combos show a text that differs from the stored value; the others use the value as
        // their text. With resipi '0' the entry added is "0,00" for "0", while sitipi '99' gives
        // "99" for "99".
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2", "cbClasse3",
                                 "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz", "cb_montar",
                                 "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR",
                                 "DBTIPDOC", "cb_Unidad", "cb_Unifor", "cb_origempro", "cb_CODENQ"}) {
            auto *c = W<DBComboBox>(nome);
            // The entry is built from the value the loaded product has, so the combo can show it
            // whatever the script above stores in that column.
            const QString valor = c->GetField()->AsString();
            c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
        }
        W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        W<DBComboBox>("DBSUBTRI")->AddItem(u"0 - Tributado"_s, u"0"_s);
        // Messages shown during the load are dropped, so a case can compare the whole list of
        // texts with what it expects.
        respostas.Clear();
    }
    // Reads one value as the other station sees it, that is, only what has been committed.
    QString B(const QString &sql) { return Valor(*estacao, sql); }
    // The grade item of that size made current and its custom tab shown, as a user clicks them.
    void Item(int tamanho)
    {
        Mostra("pcGeral", "tsgrade");
        Mostra("pcGrade", "tsItens");
        // The item is chosen on the items tab before the custom tab is opened, in the order a user
        // follows, and the custom row's filter then names this item. A failed ASSERT in a helper
        // returns from the helper only; the case itself goes on.
        ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, tamanho));
        Mostra("pcGrade", "tsGradeTP");
    }
    void Mostra(const char *paginas, const char *aba)
    {
        auto *p = W<QTabWidget>(paginas);
        QWidget *w = p->findChild<QWidget *>(QString::fromLatin1(aba));
        // The click is sent to the middle of the tab's rectangle, so it needs a tab that is
        // visible and enabled. The check after it catches a click that did not change the page.
        QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(p->indexOf(w)).center());
        ASSERT_EQ(p->currentWidget(), w) << aba;
    }
    // Types into the custom-field edit of a panel as a user does (accented letters one key at
    // a time), leaving it with Tab.
    void Digita(const char *painel, const char *campo, const QString &texto)
    {
        // The search is limited to the given panel, so an edit of the same name elsewhere on the
        // screen is not taken. The edits carry the column name in capitals, unlike the lower-case
        // names that the panel's Control function is asked for below.
        auto *e = W<QWidget>(painel)->findChild<QLineEdit *>(QString::fromLatin1(campo));
        ASSERT_NE(e, nullptr) << campo;
        teclado::ApagaEDigita(e, texto);
    }
    void Salva()
    {
        // Focus moves to the button first, so the editor typed into last loses it before the save
        // starts, and the key is sent where the focus is.
        W<QWidget>("btOk")->setFocus();
        QTest::keyClick(W<QWidget>("btOk"), Qt::Key_F12);
    }
    QString Linha(int tamanho)
    {
        // The three custom columns in one text, for example "ALGODAO|1.250|05/03/2024 00:00" for
        // item 11. Each needs its COALESCE: in SQL one NULL would make the whole concatenation
        // NULL, and the marker also tells NULL apart from a text of one blank.
        return B(u"SELECT COALESCE(obsgra, '<nulo>') || '|' || COALESCE(CAST(pesgra AS text), '<nulo>') || '|' || "
                 u"COALESCE(to_char(datgra, 'DD/MM/YYYY HH24:MI'), '<nulo>') FROM tp_gra "
                 u"WHERE filmat = '001' AND codmat = '   80' AND codcor = 1 AND codtam = %1"_s.arg(tamanho));
    }

    TelaPersonalizada *tp = nullptr;
    std::unique_ptr<Connection> estacao;
    std::function<void(QWidget *)> recalculo;
    quint8 tipoBanco = 0;
};

// ---------------------------------------------------------------- custom fields

TEST_F(PersonalizadoTest, TheStatementsKeepTheirLineShapesWithAParameterForEveryValue)
{
    Prepara();
    // The dataset may be filtered to the current item, and Locate would then miss the row of
    // another one; with the filter off the row of size 11 is found whichever item is current.
    dm->GradeTP->SetFiltered(false);
    ASSERT_TRUE(dm->GradeTP->Locate(u"CODTAM"_s, 11));
    TLOJARAUpdateSQL upd;
    tela->PreencheUpdate(upd, *dm->GradeTP, u"tp_gra"_s);
    // Parameters are numbered by column position, so obsgra is C5 in the insert and in the update
    // alike. Text columns are wrapped: NULLIF turns '' into NULL and COALESCE turns NULL into one
    // blank. Numbers and dates are passed bare and can stay NULL.
    EXPECT_EQ(upd.InsertSQL(),
              (QStringList{u"insert into tp_gra"_s, u" (filmat,codmat,codcor,codtam,obsgra,pesgra,datgra) values ("_s,
                           u"COALESCE(NULLIF(:C1, ''), ' '),COALESCE(NULLIF(:C2, ''), ' '),:C3,:C4,"
                           u"COALESCE(NULLIF(:C5, ''), ' '),:C6,:C7)"_s}));
    // The condition carries the old value of every column, so a row changed elsewhere since the
    // load no longer matches. Keys are compared with "=", but a custom column may be NULL, and "=
    // NULL" is not true for any row; IS NOT DISTINCT FROM treats two NULLs as equal and still
    // finds the row.
    const QStringList condicao{u"where filmat = :OLD_C1"_s, u"  and codmat = :OLD_C2"_s,
                               u"  and codcor = :OLD_C3"_s, u"  and codtam = :OLD_C4"_s,
                               u"  and obsgra IS NOT DISTINCT FROM :OLD_C5"_s,
                               u"  and pesgra IS NOT DISTINCT FROM :OLD_C6"_s,
                               u"  and datgra IS NOT DISTINCT FROM :OLD_C7"_s};
    // The assignments begin at C5: the four key columns stay out of the SET list, so an update
    // cannot move a row to another item.
    EXPECT_EQ(upd.ModifySQL(), QStringList({u"update tp_gra set "_s, u"obsgra = COALESCE(NULLIF(:C5, ''), ' ')"_s,
                                            u",pesgra = :C6"_s, u",datgra = :C7"_s}) + condicao);
    // The lines are compared exactly, blanks included, so the double blank after "from" is part of
    // the expected text.
    EXPECT_EQ(upd.DeleteSQL(), QStringList{u"delete from  tp_gra "_s} + condicao);
    // no value of the row is written into the text
    for (const QStringList &texto : {upd.InsertSQL(), upd.ModifySQL(), upd.DeleteSQL()})
        for (const QString &valor : {u"ALGODAO"_s, u"1.25"_s, u"2024"_s, u"   80"_s})
            EXPECT_FALSE(texto.join(u'\n').contains(valor)) << valor.toStdString();

    // the product's: the assignments start with its third column, the condition has two key lines
    TLOJARAUpdateSQL produto;
    // tp_pro has two key columns, filmat and codmat, against four in tp_gra, so its first custom
    // column is C3 here and not C5.
    tela->PreencheUpdate(produto, *dm->ProdutoTP, u"tp_pro"_s);
    EXPECT_EQ(produto.ModifySQL(),
              (QStringList{u"update tp_pro set "_s, u"webpro = COALESCE(NULLIF(:C3, ''), ' ')"_s,
                           u"where filmat = :OLD_C1"_s, u"  and codmat = :OLD_C2"_s,
                           u"  and webpro IS NOT DISTINCT FROM :OLD_C3"_s}));
}

TEST_F(PersonalizadoTest, TheLoadLaysOutBothPanelsWithTheInstallationsTitlesAndWithoutTheKeys)
{
    Prepara();
    auto *grade = W<RecordViewPanel>("RecViewGrade");
    auto *produto = W<RecordViewPanel>("RecViewProduto");
    // The panel's label is the long description from tp_lay (descpo). The short name (nomusu),
    // "Observação", is the one used in the message about a missing field.
    EXPECT_EQ(grade->Title(u"obsgra"_s), u"Observação do item"_s);
    // The key columns get no control, so the user cannot type over what ties the row to its item.
    for (const char *chave : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        EXPECT_EQ(grade->Control(QString::fromLatin1(chave).toLower()), nullptr) << chave;
    ASSERT_NE(grade->Control(u"datgra"_s), nullptr);
    ASSERT_NE(produto->Control(u"webpro"_s), nullptr);
    EXPECT_EQ(produto->Control(u"filmat"_s), nullptr);
    // the custom tab shows the item's row; the fields page is shown (custom columns exist)
    Item(11);
    EXPECT_EQ(dm->GradeTP->Filter(), u"CODCOR = 1 AND CODTAM = 11"_s);
    EXPECT_EQ(W<QLineEdit>("OBSGRA")->text(), u"ALGODAO"_s);
    auto *pc = W<QTabWidget>("pcGradeTP");
    EXPECT_TRUE(pc->isTabVisible(pc->indexOf(W<QWidget>("tsGradeTPCampos"))));
    // The characterization tab stays hidden because the suite's script leaves no td_crt row with
    // usage G or P.
    EXPECT_FALSE(pc->isTabVisible(pc->indexOf(W<QWidget>("tsCaracterizacaoGrade"))));
    SalvaTela(tela, u"produto_personalizado"_s);
}

TEST_F(PersonalizadoTest, EachItemsTypedFieldsAreSavedWithTheirOwnValuesAndANewItemsRowIsInserted)
{
    Prepara();
    Item(11);
    // The apostrophe would end a quoted SQL literal. It arrives intact because the value travels
    // as a parameter.
    Digita("RecViewGrade", "OBSGRA", u"D'ÁGUA"_s);
    // Typed with a decimal comma; the column has three decimals, so the database returns 2.500.
    Digita("RecViewGrade", "PESGRA", u"2,5"_s);
    Item(12);
    // Both fields of item 12 are emptied, to show the two outcomes side by side: the text goes
    // through the wrapped parameter and becomes one blank, the date has no wrapper and becomes
    // NULL. Its weight is left alone and must come back as 2.000.
    Digita("RecViewGrade", "OBSGRA", QString());
    Digita("RecViewGrade", "DATGRA", QString());
    Item(13);
    // Item 13 has no row in tp_gra, so typing here has to create one. The edits of all three items
    // and of the product wait for the single save below.
    Digita("RecViewGrade", "OBSGRA", u"NOVO"_s);
    Mostra("pcGeral", "tsPersonalizado");
    Digita("RecViewProduto", "WEBPRO", u"INVERNO"_s);
    // Queued ahead of time, because the save asks its question in the middle of its run and the
    // answer must already be there.
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    struct Caso {
        int tamanho;
        QString linha;
    } casos[] = {
        // an apostrophe stored as typed, the number with its decimals, the date as it was
        {11, u"D'ÁGUA|2.500|05/03/2024 00:00"_s},
        // an emptied text is one blank, an emptied date NULL
        {12, u" |2.000|<nulo>"_s},
        // the item without a row got one
        {13, u"NOVO|<nulo>|<nulo>"_s},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Linha(c.tamanho), c.linha) << c.tamanho;
    EXPECT_EQ(B(u"SELECT webpro FROM tp_pro WHERE codmat = '   80'"_s), u"INVERNO"_s);
}

TEST_F(PersonalizadoTest, AFailedSaveKeepsEveryEditAndTheRetryWritesEachRowOnce)
{
    Prepara();
    Item(11);
    Digita("RecViewGrade", "OBSGRA", u"LINHO"_s);
    Item(13);
    Digita("RecViewGrade", "OBSGRA", u"NOVO"_s);
    // The trigger fires on inserts only, so it hits the new row of item 13 and not the update of
    // item 11. That item 11 still reads ALGODAO afterwards shows that the save is undone as a
    // whole and not row by row.
    suite->Exec(u"CREATE TRIGGER tg_falha BEFORE INSERT ON tp_gra FOR EACH ROW EXECUTE FUNCTION teste_falha();"_s);
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_TRUE(tela->Edicao());
    EXPECT_EQ(Linha(11), u"ALGODAO|1.250|05/03/2024 00:00"_s);
    // The two rows laid by Prepara, for items 11 and 12; the refused one for item 13 is not there.
    EXPECT_EQ(B(u"SELECT count(*) FROM tp_gra WHERE codmat = '   80'"_s), u"2"_s);
    // the edits, the new row included, are still there
    dm->GradeTP->SetFiltered(false);
    // Read from the dataset and not from the database: the edits must still be pending after the
    // failure, or the second save would have nothing to write.
    ASSERT_TRUE(dm->GradeTP->Locate(u"CODTAM"_s, 11));
    EXPECT_EQ(dm->GradeTP->FieldByName(u"OBSGRA"_s).AsString(), u"LINHO"_s);
    ASSERT_TRUE(dm->GradeTP->Locate(u"CODTAM"_s, 13));
    EXPECT_EQ(dm->GradeTP->FieldByName(u"OBSGRA"_s).AsString(), u"NOVO"_s);

    suite->Exec(u"DROP TRIGGER tg_falha ON tp_gra;"_s);
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Linha(11), u"LINHO|1.250|05/03/2024 00:00"_s);
    EXPECT_EQ(Linha(13), u"NOVO|<nulo>|<nulo>"_s);
    // Three rows and not four: the retry inserts item 13 once and updates item 11 in place.
    EXPECT_EQ(B(u"SELECT count(*) FROM tp_gra WHERE codmat = '   80'"_s), u"3"_s);
}

TEST_F(PersonalizadoTest, AFieldAnotherStationChangedSinceTheLoadRefusesTheSaveWithTheEditsKept)
{
    Prepara();
    Item(11);
    Digita("RecViewGrade", "PESGRA", u"9"_s);
    // the other station changes the other item's field after the load
    {
        // This is the same row the user is editing, but another column: the user typed into
        // pesgra, the station changes obsgra. The update's condition still asks for the loaded
        // 'ALGODAO', finds 'SEDA' and matches no row, so a conflict is seen even when the two
        // edits do not touch the same field.
        Query q(estacao.get());
        q.SQL().SetText(u"UPDATE tp_gra SET obsgra = 'SEDA' WHERE codmat = '   80' AND codtam = 11"_s);
        q.ExecSQL();
    }
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_TRUE(tela->Edicao());
    EXPECT_TRUE(respostas.Texts().join(u'|').contains(u"alterado ou excluído em outra estação"_s))
        << respostas.Texts().join(u" | "_s).toStdString();
    // The other station's text stands and the weight is still 1.250, so nothing of the refused
    // save got through.
    EXPECT_EQ(Linha(11), u"SEDA|1.250|05/03/2024 00:00"_s);
    dm->GradeTP->SetFiltered(false);
    ASSERT_TRUE(dm->GradeTP->Locate(u"CODTAM"_s, 11));
    // The typed 9 stays in the dataset for the user to deal with.
    EXPECT_EQ(dm->GradeTP->FieldByName(u"PESGRA"_s).AsFloat(), 9.0);
}

// The checks walk every item's custom row: an item whose fields are all empty loses its row, an
// item missing a field that may not stay empty is told (the walk stops there); the panel still
// shows the current item's row afterwards, not the last item the checks looked at.
TEST_F(PersonalizadoTest, TheChecksLookAtEachItemsRowAndLeaveThePanelOnTheCurrentItem)
{
    // One item for each outcome, with OBSGRA made obligatory. Item 11 is complete and passes. Item
    // 12 has nothing at all, so its row is dropped without a message although OBSGRA is missing.
    // Item 13 has a weight of 3 but no OBSGRA, so the walk stops there with the message. The reset
    // script makes the field optional again for the next case.
    Prepara(uR"(
UPDATE tp_lay SET podnul = 'F' WHERE codtab = 'PGRA' AND nomcpo = 'OBSGRA';
UPDATE tp_gra SET obsgra = NULL, pesgra = NULL, datgra = NULL WHERE codmat = '   80' AND codtam = 12;
INSERT INTO tp_gra (filmat, codmat, codcor, codtam, obsgra, pesgra) VALUES ('001', '   80', 1, 13, NULL, 3);
)"_s);
    Item(11);
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_TRUE(tela->Edicao());
    // The message is compared with the whole list of texts, so no other question or warning was
    // shown with it.
    EXPECT_EQ(respostas.Texts().join(u" | "_s), u"Informe o Observação."_s);
    // Still three rows in the database: item 12's row has left the dataset only, and its deletion
    // waits for a save that goes through.
    EXPECT_EQ(B(u"SELECT count(*) FROM tp_gra WHERE codmat = '   80'"_s), u"3"_s);
    // the panel: the current item's row
    EXPECT_EQ(dm->Grade->FieldByName(u"CODTAM"_s).AsInteger(), 11);
    EXPECT_EQ(dm->GradeTP->Filter(), u"CODCOR = 1 AND CODTAM = 11"_s);
    EXPECT_EQ(W<QLineEdit>("OBSGRA")->text(), u"ALGODAO"_s);
    // the empty row left the cache, the others stay
    dm->GradeTP->SetFiltered(false);
    QStringList tamanhos;
    // The walk needs the filter off, otherwise it would visit the current item's row alone.
    for (dm->GradeTP->First(); !dm->GradeTP->Eof(); dm->GradeTP->Next())
        tamanhos << dm->GradeTP->FieldByName(u"CODTAM"_s).AsString();
    EXPECT_EQ(tamanhos, (QStringList{u"11"_s, u"13"_s}));
}

// ---------------------------------------------------------------- production indexes

TEST_F(PersonalizadoTest, TheIndexCheckNamesEachFaultOnceAndAcceptsTheSameInputForTwoItems)
{
    Prepara();
    Query *itp = dm->qr_Itp;
    const auto linha = [&](int tamanho, int insumo, const QVariant &qtd, const QString &ref) {
        itp->Append();
        // The first pair is spelled out because it gives the type for the whole list; the later
        // ones convert to it. The input belongs to the same product and differs in size only:
        // CODTAM is the item being made, TAMINS the item it consumes.
        for (auto [c, v] : {std::pair{"CODFIL", QVariant(u"001"_s)}, {"FILMAT", u"001"_s}, {"CODMAT", u"   80"_s},
                            {"CODCOR", 1}, {"CODTAM", tamanho}, {"FILINS", u"001"_s}, {"CODINS", u"   80"_s},
                            {"CORINS", 1}, {"TAMINS", insumo}, {"QTDINS", qtd}})
            itp->FieldByName(QString::fromLatin1(c)).SetValue(v);
        // The field is read-only, so the reference is set through the call that gets round this.
        itp->FieldByName(u"REFPRO"_s).SetValueOverReadOnly(ref);
        itp->Post();
    };
    // Each entry adds its rows and names the exact text expected, where an empty text means
    // accepted. A repeat is judged by item and input together: 11 with 13 and 12 with 13 pass,
    // while 11 with 13 twice is refused even though the quantities differ.
    struct Caso {
        const char *nome;
        std::function<void()> linhas;
        QString mensagem;
    } casos[] = {
        {"the same input for two items", [&] { linha(11, 13, 1, u"TST80G"_s); linha(12, 13, 2, u"TST80G"_s); }, QString()},
        {"the same input twice for one item",
         [&] { linha(11, 13, 1, u"TST80G"_s); linha(11, 13, 2, u"TST80G"_s); },
         u"\r\nUm índice técnico de produção não pode ter insumos repetidos.\r\n- Produto Próprio: TST80P\r\n- Insumo: TST80G"_s},
        {"the item itself", [&] { linha(12, 12, 1, u"TST80M"_s); },
         u"\r\nProduto próprio não pode ser insumo dele mesmo.\r\n- Produto Próprio: TST80M\r\n- Insumo: TST80M"_s},
        {"no quantity", [&] { linha(11, 12, 0, u"TST80M"_s); },
         u"\r\nInforme quantidade para o índice técnico de produção.\r\n- Produto Próprio: TST80P\r\n- Insumo: TST80M"_s},
        {"no reference", [&] { linha(11, 12, 1, QString()); },
         u"\r\nInforme a referência para o índice técnico de produção.\r\n- Produto Próprio: TST80P"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        itp->SetFiltered(false);
        // Drops the rows the previous entry added, which exist only as pending changes; without
        // this its fault would show up again in the next message.
        itp->CancelUpdates();
        c.linhas();
        // The filter is set to item 12 on purpose, while most faults are on item 11: the check has
        // to see the rows the filter hides and then put the filter back for the grid.
        itp->SetFilter(u"CODCOR = 1 AND CODTAM = 12"_s);
        itp->SetFiltered(true);
        EXPECT_EQ(tela->ValidaITP(), c.mensagem);
        // the filter is back
        EXPECT_TRUE(itp->Filtered());
        EXPECT_EQ(itp->Filter(), u"CODCOR = 1 AND CODTAM = 12"_s);
    }
    itp->CancelUpdates();
}

TEST_F(PersonalizadoTest, TheIndexTabStartsARowChoosesTheInputAndKeepsAnInactiveItemReadOnly)
{
    Prepara();
    Item(11);
    Mostra("pcGrade", "ts_IndiceProducao");
    Query *itp = dm->qr_Itp;
    // a new row of the item
    ASSERT_EQ(itp->State(), DataSetState::Insert);
    EXPECT_EQ(itp->FieldByName(u"CODTAM"_s).AsInteger(), 11);
    EXPECT_TRUE(Habilitado("gd_Itp"));
    // choosing the input: quantity 0 becomes 1, 2.5 stays
    for (const auto &[antes, depois] : {std::pair{0.0, 1.0}, std::pair{2.5, 2.5}}) {
        itp->Edit();
        itp->FieldByName(u"QTDINS"_s).SetValue(antes);
        ASSERT_TRUE(tela->SelecionaInsumo(u"TST80G"_s));
        EXPECT_EQ(itp->FieldByName(u"QTDINS"_s).AsFloat(), depois);
        EXPECT_EQ(itp->FieldByName(u"TAMINS"_s).AsInteger(), 13);
        EXPECT_EQ(itp->FieldByName(u"REFPRO"_s).AsString(), u"TST80G"_s);
    }
    // The description follows the chosen input's size: GRANDE for 13 here, MÉDIO for 12 once the
    // reference is changed.
    EXPECT_EQ(itp->FieldByName(u"NOMITSUB"_s).AsString(), u"GRANDE"_s);
    // a reference typed into the grid's cell chooses the input the same way
    DigitaNaCelula(W<DBGrid>("gd_Itp"), u"REFPRO"_s, u"TST80M"_s);
    EXPECT_EQ(itp->FieldByName(u"TAMINS"_s).AsInteger(), 12);
    EXPECT_EQ(itp->FieldByName(u"NOMITSUB"_s).AsString(), u"MÉDIO"_s);
    EXPECT_EQ(itp->FieldByName(u"QTDINS"_s).AsFloat(), 2.5);
    SalvaTela(tela, u"produto_indices_producao"_s);

    // an inactive item: the grid and both buttons off, "Exclui" does nothing
    Mostra("pcGrade", "tsItens");
    // The item is made inactive on the items tab, and the index tab is then opened anew, so what
    // is checked is the state it takes on entry.
    ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, 12));
    dm->Grade->Edit();
    dm->Grade->FieldByName(u"GRAATI"_s).SetValueOverReadOnly(u"F"_s);
    dm->Grade->Post();
    Mostra("pcGrade", "ts_IndiceProducao");
    for (const char *w : {"gd_Itp", "tb_IncluiItp", "tb_ExcluiItp"})
        EXPECT_FALSE(Habilitado(w)) << w;
    respostas.Clear();
    // The handler is called directly, because a disabled button would not pass a click on. It has
    // to end without a message on an inactive item by itself.
    tela->tb_ExcluiItpClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

// ---------------------------------------------------------------- nutrition facts

TEST_F(PersonalizadoTest, TheNutritionTabStartsTheItemsRecordAndItsDeleteAndPictureFollowTheRules)
{
    Prepara();
    Item(12);
    Mostra("pcGrade", "ts_Nut");
    Query *nut = dm->qr_Nut;
    // No nutrition row exists after the reset, so opening the tab starts one; its reference comes
    // from the current item and cannot be edited.
    ASSERT_EQ(nut->State(), DataSetState::Insert);
    EXPECT_EQ(nut->FieldByName(u"REFPRO"_s).AsString(), u"TST80M"_s);
    EXPECT_TRUE(nut->FieldByName(u"REFPRO"_s).ReadOnly());
    auto *gd = W<DBGrid>("gd_Nut");
    // The percentage column has to stand directly to the right of its value column.
    EXPECT_EQ(gd->ColumnIndex(u"VALCAL"_s) + 1, gd->ColumnIndex(u"PERCAL"_s));

    // "Exclui" without a record: the message
    tela->btApagaNutClick();
    // The record begun on entry does not count as one while nothing has been filled in and posted.
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não há Informações Nutricionais para este item de grade."_s});
    // a record with values typed is deleted without a word
    respostas.Clear();
    // Leaving the tab and returning begins a record again, so the second half starts from the same
    // state as the first.
    Mostra("pcGrade", "tsItens");
    Mostra("pcGrade", "ts_Nut");
    ASSERT_EQ(nut->State(), DataSetState::Insert);
    nut->FieldByName(u"PORCAO"_s).SetAsString(u"200 ml (1 copo)"_s);
    nut->FieldByName(u"VALCAL"_s).SetValue(95);
    // Posting makes it a real row of the dataset, so this time the deletion has something to
    // remove and gives no message.
    nut->Post();
    gd->setCurrentIndex(gd->model()->index(0, 0));
    gd->scrollTo(gd->model()->index(0, 0));
    SalvaTela(tela, u"produto_nutricao"_s);
    tela->btApagaNutClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(nut->IsEmpty());

    // the picture dialog cancelled leaves FIGURA
    nut->Edit();
    nut->FieldByName(u"FIGURA"_s).SetAsString(u"ANTES.JPG"_s);
    QString titulo;
    // The title is noted as proof that the dialog did open; without it, an unchanged FIGURA would
    // also be the result if nothing had happened.
    SetModalRunner([&](QDialog &d) {
        titulo = d.windowTitle();
        return int(QDialog::Rejected);
    });
    tela->comboFigCustomDlg();
    EXPECT_EQ(titulo, u"Arquivo de Imagem"_s);
    EXPECT_EQ(nut->FieldByName(u"FIGURA"_s).AsString(), u"ANTES.JPG"_s);
    SetModalRunner(nullptr);
}

// ---------------------------------------------------------------- e-commerce text, commands

TEST_F(PersonalizadoTest, TheEditorsHtmlIsStoredAsReturnedAndACancelChangesNothing)
{
    Prepara();
    // Chosen to show up an editor that rewrites its input: an apostrophe, a <br> without an end
    // tag and an element that HTML does not know.
    const QString html = u"<html><head></head><body><p>Camiseta <b>D'ÁGUA</b><br></p><x-loja>1</x-loja></body></html>"_s;
    const auto edita = [&](bool confirma) {
        SetModalRunner([&](QDialog &d) {
            // Only the HTML editor is handled; any other dialog is refused, and so is the editor
            // itself in the cancel run.
            auto *e = qobject_cast<TfrmEditorHTML *>(&d);
            if (!e || !confirma)
                return int(QDialog::Rejected);
            e->mmHTML()->setPlainText(html);
            e->btOKClick();
            return d.result();
        });
        tela->bt_EditarClick();
        SetModalRunner(nullptr);
    };
    edita(false);
    EXPECT_TRUE(tela->TextoHTML().isEmpty());
    edita(true);
    // The editor may return the text in a slightly different form, so only the unknown element is
    // checked against what was typed. The database is then compared with this returned text, which
    // is what the save has to store unchanged.
    const QString guardado = tela->TextoHTML();
    EXPECT_TRUE(guardado.contains(u"<x-loja>1</x-loja>"_s)) << guardado.toStdString();
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT desdet FROM tt_pro WHERE codmat = '   80'"_s), guardado);
}

TEST_F(PersonalizadoTest, TheCopyCommandListsTheMarkedItemsAndStopsWithoutAMarkOrAfterAFailedSave)
{
    Prepara();
    // none marked: the warning and no question
    Clica("bt_CopiarGrade");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhuma grade foi selecionada!"_s});
    // The command gives up before it saves when nothing is marked.
    EXPECT_FALSE(tela->chamadas.contains(u"Salva"_s));
    // three marked: three lines in grade order
    for (dm->Grade->First(); !dm->Grade->Eof(); dm->Grade->Next()) {
        dm->Grade->Edit();
        dm->Grade->FieldByName(u"COPIAR"_s).SetValueOverReadOnly(u"T"_s);
        dm->Grade->Post();
    }
    // Each entry holds branch, product, colour and size, each closed by a semicolon. The product
    // code keeps its leading blanks, as it is stored in the key.
    EXPECT_EQ(tela->GradesMarcadas(),
              (QStringList{u"001;   80;1;11;"_s, u"001;   80;1;12;"_s, u"001;   80;1;13;"_s}));
    // a failed save stops it, the product still in edit
    suite->Exec(u"CREATE TRIGGER tg_falha BEFORE UPDATE ON tp_gra FOR EACH ROW EXECUTE FUNCTION teste_falha();"_s);
    Item(11);
    Digita("RecViewGrade", "OBSGRA", u"LINHO"_s);
    respostas.Clear();
    respostas.Queue(mb::IDYES);   // save first?
    respostas.Queue(mb::IDYES);   // the save's question on desirable fields
    bool abriu = false;
    // This runner stays in place for the duplication command too, so abriu covers both: no dialog
    // may open after a failed save.
    SetModalRunner([&](QDialog &) {
        abriu = true;
        return int(QDialog::Rejected);
    });
    Clica("bt_CopiarGrade");
    EXPECT_FALSE(abriu);
    EXPECT_TRUE(tela->Edicao());
    EXPECT_TRUE(tela->chamadas.contains(u"Salva"_s));
    // The saving flag must be down again after the failure, or the screen would go on as if a save
    // were still running.
    EXPECT_FALSE(tela->Salvando());
    // the same for the duplication
    respostas.Clear();
    // The edit of item 11 is still pending, so the duplication runs into the same trigger and asks
    // the same two questions.
    respostas.Queue(mb::IDYES);
    respostas.Queue(mb::IDYES);
    Clica("bt_Duplicar");
    EXPECT_FALSE(abriu);
    EXPECT_TRUE(tela->Edicao());
    // saved, the replication cancelled: the product is loaded again
    suite->Exec(u"DROP TRIGGER tg_falha ON tp_gra;"_s);
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    respostas.Queue(mb::IDYES);
    QString dialogo;
    // Keeps the class name of the dialog that opened, to be sure it is the replication window and
    // not another one that was refused.
    SetModalRunner([&](QDialog &d) {
        dialogo = d.metaObject()->className();
        return int(QDialog::Rejected);
    });
    // Emptied right before the click, so the load found below is the one the command makes after
    // the cancelled dialog.
    tela->chamadas.clear();
    Clica("bt_CopiarGrade");
    SetModalRunner(nullptr);
    EXPECT_EQ(dialogo, u"TfrmReplicaGrade"_s);
    EXPECT_TRUE(tela->chamadas.contains(u"CarregaProduto(0)"_s)) << tela->chamadas.join(u","_s).toStdString();
    // Cancelling the replication does not undo the save that went before it: LINHO is committed.
    EXPECT_EQ(Linha(11), u"LINHO|1.250|05/03/2024 00:00"_s);
    EXPECT_FALSE(respostas.Texts().contains(u"Grade(s) replicada(s) com sucesso!"_s));
}

TEST_F(PersonalizadoTest, DuplicatingOpensTheNewProductInTheWorkBranchAndACancelReloadsTheSource)
{
    Prepara();
    // working in another branch than the product's
    FilialTrabalho = u"002"_s;
    // The work branch is a global; the guard puts it back even when an ASSERT leaves the case
    // early.
    const auto volta = qScopeGuard([] { FilialTrabalho = u"001"_s; });
    struct Caso {
        const char *nome;
        bool confirma;
    } casos[] = {{"cancelled", false}, {"confirmed", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(tela->Edicao());
        ASSERT_EQ(dm->Produto->FieldByName(u"CODMAT"_s).AsString(), u"   80"_s);
        respostas.Clear();
        respostas.Queue(mb::IDYES);   // save first
        respostas.Queue(mb::IDYES);   // the save's question on desirable fields
        // Starts at -1 so that a dialog which did not open can be told from one that opened with
        // an empty grid.
        int itens = -1;
        SetModalRunner([&](QDialog &d) {
            auto *dup = qobject_cast<TfrmDuplicaProduto *>(&d);
            if (!dup)
                return int(QDialog::Rejected);
            // The window is shown without a modal loop, so its result is set to Rejected
            // beforehand. It stays so in the cancelled run, and in the confirmed one F12 has to
            // change it.
            d.setResult(QDialog::Rejected);
            d.show();
            itens = dup->grGrade->model()->rowCount();
            if (c.confirma) {
                dup->edNovRef->setText(u"DUP80"_s);
                for (int i = 0; i < itens; ++i) {
                    // Record numbers start at 1 and the loop at 0, so the three items get the
                    // references DUP80-0, DUP80-1 and DUP80-2.
                    dup->grGrade->DataSet()->SetRecNo(i + 1);
                    DigitaNaCelula(dup->grGrade, u"NOVREF"_s, u"DUP80-"_s + QString::number(i));
                }
                QTest::keyClick(dup->edDesMat, Qt::Key_F12);
            }
            const int r = d.result();
            d.hide();
            return r;
        });
        tela->chamadas.clear();
        Clica("bt_Duplicar");
        SetModalRunner(nullptr);
        // the dialog showed the source's three items
        EXPECT_EQ(itens, 3) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_TRUE(tela->chamadas.contains(u"CarregaProduto(0)"_s)) << tela->chamadas.join(u","_s).toStdString();
        const QString filial = W<QComboBox>("EditFilial")->currentText();
        // Trimmed because the code may be padded with blanks, as in '   80'; the query below trims
        // the column for the same reason.
        const QString codigo = W<QLineEdit>("EditCodigo")->text().trimmed();
        if (c.confirma) {
            EXPECT_EQ(filial, u"002"_s);
            // The new product gets a code of its own, and its row is looked for in the work branch
            // 002, not in the source's 001.
            EXPECT_NE(codigo, u"80"_s);
            EXPECT_EQ(B(u"SELECT refbas FROM tt_pro WHERE filmat = '002' AND trim(codmat) = '"_s + codigo + u"'"_s),
                      u"DUP80"_s);
            EXPECT_EQ(dm->Produto->FieldByName(u"FILMAT"_s).AsString(), u"002"_s);
        } else {
            EXPECT_EQ(filial, u"001"_s);
            EXPECT_EQ(codigo, u"80"_s);
            EXPECT_EQ(dm->Produto->FieldByName(u"CODMAT"_s).AsString(), u"   80"_s);
        }
    }
}

TEST_F(PersonalizadoTest, TheTextsAndPicturesOfTheProductFollowTheirRules)
{
    // Rich text with two escaped letters and a paragraph mark, which has to read as "Lavar à mão",
    // a line break and "Não torcer".
    const QString rtf = uR"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0 Lavar \'e0 m\'e3o\par N\'e3o torcer\par})"_s;
    // The escapes contain apostrophes, so the text goes through QuotedStr, which doubles them; put
    // in as it is, the first one would end the SQL literal.
    Prepara(u"INSERT INTO td_img (codtab, desimg, nomimg) VALUES (77, 'GRUPO SEM ARQUIVO', 'C:\\FOTOS\\NAO_EXISTE.JPG')"
            u" ON CONFLICT DO NOTHING; UPDATE tt_pro SET codimg = 77 WHERE codmat = '   80';"
            u"UPDATE tt_gra SET observ = "_s + QuotedStr(rtf) + u" WHERE codmat = '   80' AND codtam = 11;"_s);
    // deleting the photo when none is shown asks nothing
    tela->sb_apagarClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    // a group whose picture file does not exist leaves its place empty
    tela->DBCODIMGEnter();
    EXPECT_TRUE(W<QLabel>("imCODIMG")->pixmap().isNull());
    // the observation's window posts the row's pending edit first, then takes the typed text
    Mostra("pcGeral", "tsProduto");
    auto *desc = W<QLineEdit>("edDESMAT");
    desc->setFocus();
    QTest::keyClicks(desc, u" NOVO"_s);
    // Makes sure the typed text is really pending; otherwise finding the dataset in browse state
    // inside the window would prove nothing.
    ASSERT_TRUE(dm->Produto->Modified());
    QString nome;
    SetModalRunner([&](QDialog &d) {
        nome = d.objectName();
        // Checked while the window is open, since that is the only moment that shows the post came
        // before it and not after.
        EXPECT_EQ(dm->Produto->State(), DataSetState::Browse);
        d.findChild<QPlainTextEdit *>()->setPlainText(u"Lavar à mão"_s);
        return int(QDialog::Accepted);
    });
    tela->reOBSERVPRODblClick();
    SetModalRunner(nullptr);
    EXPECT_EQ(nome, u"MemoDialog_OBSERV"_s);
    EXPECT_EQ(dm->Produto->FieldByName(u"OBSERV"_s).AsString(), u"Lavar à mão"_s);
    EXPECT_EQ(W<QPlainTextEdit>("reOBSERVPRO")->toPlainText(), u"Lavar à mão"_s);
    // the grade item's: its tab shows the item's text, one stored as rich text as its plain
    // text, which the window opens on and, left as it was, keeps stored as it was
    Mostra("pcGeral", "tsgrade");
    Mostra("pcGrade", "tsItens");
    ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, 11));
    Mostra("pcGrade", "tsObsGrade");
    auto *obs = W<QPlainTextEdit>("dbObserv");
    EXPECT_EQ(obs->toPlainText(), u"Lavar à mão\nNão torcer"_s);
    QString aberto;
    SetModalRunner([&](QDialog &d) {
        aberto = d.findChild<QPlainTextEdit *>()->toPlainText();
        return int(QDialog::Accepted);
    });
    // The mouse event goes to the viewport, the child widget on which a text edit receives its
    // clicks.
    QTest::mouseDClick(obs->viewport(), Qt::LeftButton);
    SetModalRunner(nullptr);
    EXPECT_EQ(aberto, u"Lavar à mão\nNão torcer"_s);
    // The window was accepted with the plain text it opened on, yet the field still holds the rich
    // text: writing back the plain form would lose the formatting.
    EXPECT_EQ(dm->Grade->FieldByName(u"OBSERV"_s).AsString(), rtf);
    SalvaTela(tela, u"produto_obs_item_rtf"_s);
    // a double click posts the row's pending edit, then writes what the window took
    Mostra("pcGrade", "tsItens");
    ASSERT_TRUE(dm->Grade->Locate(u"CODTAM"_s, 12));
    dm->Grade->Edit();
    // A markup left unposted on purpose; the window must find the row no longer in edit mode, and
    // the 12 must still be there after the observation is written.
    dm->Grade->FieldByName(u"MARKUP"_s).SetValue(12);
    Mostra("pcGrade", "tsObsGrade");
    SetModalRunner([&](QDialog &d) {
        nome = d.objectName();
        EXPECT_FALSE(dm->Grade->Editing());
        d.findChild<QPlainTextEdit *>()->setPlainText(u"Só tamanho M"_s);
        return int(QDialog::Accepted);
    });
    QTest::mouseDClick(obs->viewport(), Qt::LeftButton);
    SetModalRunner(nullptr);
    EXPECT_EQ(nome, u"MemoDialog_OBSERV_GRA"_s);
    EXPECT_EQ(dm->Grade->FieldByName(u"OBSERV"_s).AsString(), u"Só tamanho M"_s);
    EXPECT_EQ(dm->Grade->FieldByName(u"MARKUP"_s).AsFloat(), 12.0);
    EXPECT_EQ(obs->toPlainText(), u"Só tamanho M"_s);
    SalvaTela(tela, u"produto_obs_item"_s);
}

// An installation whose TP_GRA keeps a picture file per item, and a colour in a column whose
// name has a blank.
class PersonalizadoFiguraTest : public PersonalizadoTest {
protected:
    // Takes the place of the base fixture's function of the same name for this suite. It makes a
    // store under another name, so the two extra columns do not reach the other cases, and it has
    // to run the product script again because that store is new.
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_personalizado_figura"_s);
        suite->Exec(QString::fromUtf8(kProduto80));
        // The quotes keep the capitals and the blank in the column's name; SQL that uses it
        // without them would not find it.
        suite->Exec(u"ALTER TABLE tp_gra ADD COLUMN figura varchar(60), ADD COLUMN \"Cor Nova\" varchar(20);"_s);
    }
};

// A custom column named with a blank ("Cor Nova") is written like any other: an item's row
// changed and an item's new row both saved with what was typed.
TEST_F(PersonalizadoFiguraTest, AColumnWhoseNameHasABlankIsSavedAsTyped)
{
    Prepara();
    Item(11);
    // The edit is found by the column's name in capitals, blank included.
    Digita("RecViewGrade", "COR NOVA", u"AZUL MARINHO"_s);
    Item(13);
    Digita("RecViewGrade", "COR NOVA", u"VERDE"_s);
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    // One line for the whole product, in size order. Item 12 was not touched, so its column stays
    // NULL and is not turned into a blank.
    EXPECT_EQ(B(u"SELECT string_agg(codtam || '=' || COALESCE(\"Cor Nova\", '<nulo>'), ',' ORDER BY codtam) FROM tp_gra "
                u"WHERE filmat = '001' AND codmat = '   80'"_s),
              u"11=AZUL MARINHO,12=<nulo>,13=VERDE"_s);
    EXPECT_EQ(Linha(11), u"ALGODAO|1.250|05/03/2024 00:00"_s);
}

TEST_F(PersonalizadoFiguraTest, APictureStoredWithSlashesIsShownWithBackslashesAndStoredAsItWas)
{
    Prepara(u"UPDATE tp_gra SET figura = 'C:/FOTOS/MALHA.JPG' WHERE codmat = '   80' AND codtam = 12;"_s);
    // shown as the load writes it, on the item's row only
    Item(12);
    // The stored slashes are changed for display as the product is loaded.
    EXPECT_EQ(W<QLineEdit>("FIGURA")->text(), u"C:\\FOTOS\\MALHA.JPG"_s);
    Item(11);
    EXPECT_EQ(W<QLineEdit>("FIGURA")->text(), QString());
    // the grade is back on its first item after the load's walk
    Digita("RecViewGrade", "OBSGRA", u"LINHO"_s);
    respostas.Queue(mb::IDYES);
    Salva();
    ASSERT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    // Item 12 was loaded and shown but not edited. The changed slashes must not count as an edit,
    // or saving item 11 would rewrite this path as well.
    EXPECT_EQ(B(u"SELECT figura FROM tp_gra WHERE codmat = '   80' AND codtam = 12"_s), u"C:/FOTOS/MALHA.JPG"_s);
    EXPECT_EQ(Linha(11), u"LINHO|1.250|05/03/2024 00:00"_s);
}

} // namespace
} // namespace produto
