// The assembly control's editing offscreen on the fixture orders: new orders from marked sale
// items and by hand (defaults, lookups, removal before saving), the bulk apply with its
// update per order and the print of the orders, the checks of every changed row, a failed
// save that keeps the edits, undo and the question on closing, a layout file of "Montagem".
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljrctmon.h"
#include "shipping/montagem_tela.h"
#include "support/print.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Each test drives the screen through tela, reads the grid's dataset through Grade() and Campo(),
// and reads the stored rows through suite->Geral(). A check on the grid says nothing of the
// database until a save, so many tests look at both. The messages the screen would show collect in
// respostas.
class MontagemEdicaoTest : public MontagemTela {
protected:
    static void SetUpTestSuite() { CriaSuite(u"montagem_edicao"_s); }
    void SetUp() override
    {
        // Runs before every test, so the orders saved or changed by one test do not reach the
        // next, and comes first so the rows are in place when the base SetUp runs.
        suite->Exec(FixtureOrdens());
        MontagemTela::SetUp();
    }

    // The stored orders: "number:column=value,..." of the columns asked, by number.
    QStringList Gravadas(const QString &colunas, const QString &onde = u"1 = 1"_s) const
    {
        // Both arguments go into the SQL as text, so callers quote their own literals and pad
        // order numbers to ten characters. concat_ws leaves out null columns instead of giving an
        // empty slot, and writes a true boolean as t. Sorting by codfil first is why order 4 comes
        // before order 3 in the expected lists.
        return ListaMontagem(suite->Geral(), u"SELECT trim(sequen) || ':' || concat_ws(',', "_s + colunas
                                                 + u") FROM tt_mon WHERE "_s + onde + u" ORDER BY codfil, sequen"_s);
    }
    QDateTime AgoraServidor() const
    {
        // The database's clock, cut to whole seconds. As the lower bound of a check it is never
        // later than the moment it was read, so a time taken in the same second still passes.
        return QDateTime::fromString(
            Valor(suite->Geral(), u"SELECT to_char(agora(), 'YYYY-MM-DD\"T\"HH24:MI:SS')"_s), Qt::ISODate);
    }
    // Every order of the fixture in the grid, in edit mode.
    void PesquisaTodas()
    {
        // The ASSERT below returns from this helper only; the calling test goes on after a miss.
        Limpa();
        tela->btPesquisarClick();
        ASSERT_EQ(Grade()->RecordCount(), 4);
    }
    // Order numbers are stored right-justified in ten characters: "3" is looked up as nine spaces
    // and a 3.
    void VaiPara(const QString &ordem) { ASSERT_TRUE(Grade()->Locate(u"SEQUEN"_s, ordem.rightJustified(10))); }
    // Prints go to a PDF file (the viewer's document written as its export does); returns it.
    QString ImprimeEm(const QString &nome)
    {
        // Call it before the action that prints: the runner it installs handles the dialogs opened
        // afterwards. It accepts any dialog, but writes the PDF only for the report viewer. The
        // path is captured by value because the runner outlives this call.
        const QString arquivo = QDir(pasta.path()).filePath(nome + u".pdf"_s);
        SetModalRunner([arquivo](QDialog &d) {
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d))
                report::PrintToDevice(v->Documento(), u"PDFFile"_s, arquivo);
            return int(QDialog::Accepted);
        });
        return arquivo;
    }

    // Holds the printed PDFs and the layout file of one test, and is removed from disk together
    // with the fixture object.
    QTemporaryDir pasta;
};

TEST_F(MontagemEdicaoTest, MarkedSaleItemsBecomeNewOrdersNumberedByTheDatabase)
{
    // an order begun by hand is dropped without a question
    tela->btInsereCTClick();
    ASSERT_EQ(Grade()->RecordCount(), 1);
    // Installed before sbGrupoNotasClick, which opens the sales search. An ASSERT inside leaves
    // only the lambda, not the test.
    NaPesquisaDeVendas([this] {
        TljFiltroData *periodo = ven->FiltroData();
        periodo->StartItem(0)->SetDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        periodo->StartItem(0)->SetChecked(true);
        periodo->EndItem(0)->SetDateTime(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        periodo->EndItem(0)->SetChecked(true);
        ven->findChild<QCheckBox *>(u"ckDocumento"_s)->setChecked(true);
        ven->findChild<QLineEdit *>(u"edSerie"_s)->setText(u"1"_s);
        ven->findChild<QLineEdit *>(u"edECF"_s)->setText(u"001"_s);
        ven->findChild<QLineEdit *>(u"edNF"_s)->setText(u"7001"_s);
        ven->btPesquisaClick();
        // "Primeira montagem" leaves out the item that has an order: three rows, all marked,
        // one of them not to be assembled
        Query *vendas = dmVen->qrDinVendas;
        ASSERT_EQ(vendas->RecordCount(), 3);
        // the same item twice (as a search joined to manifests would give it) makes one order
        ASSERT_TRUE(vendas->Locate(u"NUMITE"_s, 3));
        // The values are copied before Append, because afterwards Fields(i) refers to the new
        // blank row. The read-only mark is lifted here so that the copy can be written.
        QVariantList valores;
        for (int i = 0; i < vendas->FieldCount(); ++i) {
            vendas->Fields(i).SetReadOnly(false);
            valores << vendas->Fields(i).Value();
        }
        vendas->Append();
        // Calculated fields are not written, but valores still holds a slot for them, so index i
        // stays the same in both loops.
        for (int i = 0; i < vendas->FieldCount(); ++i)
            if (!vendas->Fields(i).Calculated())
                vendas->Fields(i).SetValue(valores.at(i));
        vendas->Post();
        ven->btOK()->click();
    });
    // Read just before the orders are created; with the 60 seconds added below it gives the window
    // in which their creation time must fall.
    const QDateTime antes = AgoraServidor();
    tela->sbGrupoNotasClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    // Four rows were confirmed: the three found and the copy of item 3. The copy and the item not
    // to be assembled make no order, and the order begun by hand is gone, which leaves items 3 and
    // 4.
    ASSERT_EQ(Grade()->RecordCount(), 2);
    EXPECT_FALSE(tela->ModoPesquisa());

    struct Nova {
        int item;
        const char *refpro;
    };
    const Nova novas[] = {{3, "EST610"}, {4, "MES630"}};
    for (const Nova &n : novas) {
        ASSERT_TRUE(Grade()->Locate(u"ITEIVE"_s, n.item)) << n.item;
        // Keys keep their padding: 001, 001 and then 70001 right-justified in ten characters.
        EXPECT_EQ(Campo("CODFIL") + Campo("FILIVE") + Campo("SEQIVE"), u"001001     70001"_s);
        EXPECT_EQ(Campo("FLGEST") + Campo("TIPMON") + Campo("LOCALI"), u"A1U"_s);
        // The texts that belong to the codes of the check above, in the same order: A is Aberta, 1
        // is Inicial, U is Urbana.
        EXPECT_EQ(Campo("SITUACAO") + u'/' + Campo("TIPO") + u'/' + Campo("LOCAL"), u"Aberta/Inicial/Urbana"_s);
        EXPECT_EQ(Campo("INCLUSO"), QString());
        // The number stays empty in the grid until the save, when the database gives it.
        EXPECT_EQ(Campo("SEQUEN").trimmed(), QString());
        EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI") + u'/' + Campo("NOMCLI"), u"001   201/JOSE DA SILVA"_s);
        EXPECT_EQ(Campo("REFPRO").trimmed(), QString::fromLatin1(n.refpro));
        EXPECT_EQ(Campo("DOCUME"), u"001/1-7001"_s);
        EXPECT_EQ(Campo("CODCEP"), u"01310100"_s);
        const QDateTime criada = Grade()->FieldByName(u"DATHOR_1"_s).AsDateTime();
        EXPECT_GE(criada, antes);
        EXPECT_LT(criada, antes.addSecs(60));
        // the customer and the product are the sale's
        EXPECT_TRUE(Grade()->FieldByName(u"CODCLI"_s).ReadOnly());
        EXPECT_TRUE(Grade()->FieldByName(u"REFPRO"_s).ReadOnly());
        EXPECT_FALSE(Grade()->FieldByName(u"NOMRES"_s).ReadOnly());
    }

    // the assembler for both, then the save
    EscolheTexto("cbAplMontador", u"MONTADOR1"_s);
    // One click fills every order in the grid, not just the current one: both stored rows below
    // carry assembler 20.
    tela->sb_MontadorClick();
    ASSERT_TRUE(tela->btOkClick());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(tela->ModoPesquisa());
    // numbers, creator and change time come from the database; the creation time is ours
    const QStringList gravadas =
        Gravadas(u"codfil, iteive, locali, tipmon, flgest, filres || codres, filusu || codusu, atu_em IS NOT NULL"_s,
                 u"seqive = '     70001' AND iteive IN (3, 4)"_s);
    EXPECT_EQ(gravadas, (QStringList{u"101:001,3,U,1,A,001    20,001     1,t"_s,
                                     u"102:001,4,U,1,A,001    20,001     1,t"_s}));
    const QDateTime gravada = QDateTime::fromString(
        Valor(suite->Geral(), u"SELECT to_char(dathor, 'YYYY-MM-DD\"T\"HH24:MI:SS') FROM tt_mon "
                                      u"WHERE sequen = '       101'"_s),
        Qt::ISODate);
    EXPECT_GE(gravada, antes);
    EXPECT_LT(gravada, antes.addSecs(60));
    // One log line per order. The query has no ORDER BY, which does not matter here since both
    // texts are the same.
    EXPECT_EQ(ListaMontagem(suite->Geral(), u"SELECT msglog FROM tl_mon WHERE sequen IN ('       101', '       102')"_s),
              (QStringList{u"Inclusão"_s, u"Inclusão"_s}));
}

TEST_F(MontagemEdicaoTest, AnOrderByHandTakesItsDefaultsAndLookupsAndIsRemovedUntilSaved)
{
    const QDateTime antes = AgoraServidor();
    tela->btInsereCTClick();
    ASSERT_EQ(Grade()->RecordCount(), 1);
    EXPECT_FALSE(tela->ModoPesquisa());
    EXPECT_EQ(Campo("CODFIL") + Campo("FLGEST") + Campo("TIPMON") + Campo("LOCALI"), u"001A1U"_s);
    EXPECT_EQ(Campo("SITUACAO") + u'/' + Campo("TIPO") + u'/' + Campo("LOCAL"), u"Aberta/Inicial/Urbana"_s);
    EXPECT_GE(Grade()->FieldByName(u"DATHOR_1"_s).AsDateTime(), antes);
    for (const char *campo : {"CODFIL", "FILCLI", "CODCLI", "NOMCLI", "REFPRO", "NOMRES", "FLGEST", "OBSERV"})
        EXPECT_FALSE(Grade()->FieldByName(QString::fromLatin1(campo)).ReadOnly()) << campo;

    // the customer through the partner lookup, by name
    SetModalRunner([this](QDialog &d) {
        // Only the partner lookup is answered; any other dialog is turned down, so an unexpected
        // one cannot pass as a choice.
        if (&d != par)
            return int(QDialog::Rejected);
        // The runner stands in for exec(), so the result is set to Rejected first and only what
        // Confirmar does can change it. A search without a match then does not count as a choice
        // left over from an earlier use of the same dialog.
        d.setResult(QDialog::Rejected);
        d.show();
        par->findChild<QLineEdit *>(u"edNomeInicia"_s)->setText(u"JOANA"_s);
        par->Pesquisar();
        par->Confirmar();
        d.hide();
        return d.result();
    });
    tela->cbGridClienteCustomDlg();
    EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI"), u"001   202"_s);
    // The apostrophe in the name has to come through the search and the field intact.
    EXPECT_EQ(Campo("NOMCLI") + u'/' + Campo("ULTNOM"), u"JOANA D'AVILA/D'AVILA"_s);
    // the reference typed into its cell, the product found when it is left
    Grade()->Edit();
    Grade()->FieldByName(u"REFPRO"_s).SetAsString(u"MES630"_s);
    Grade()->Post();
    // Called directly in place of leaving the cell; the test of the lookup cells goes through the
    // real editor.
    tela->cbGridReferenciaExit();
    // The one typed reference fills the product's key, CODCOR, CODTAM and, below, its description.
    EXPECT_EQ(Campo("FILMAT") + Campo("CODMAT") + u'/' + Campo("CODCOR") + u'/' + Campo("CODTAM"), u"001   63/100/100"_s);
    EXPECT_EQ(Campo("DESMAT"), u"MESA"_s);
    // the assembler chosen in its cell brings the assembler's key
    DBGrid *grade = W<DBGrid>("grdMontagem");
    // Writing through the model with EditRole is the way a cell editor hands over its value, so
    // the grid's own handling runs, unlike a direct write to the field. Row 0 is the only order.
    ASSERT_TRUE(grade->model()->setData(grade->model()->index(0, grade->ColumnIndex(u"NOMRES"_s)), u"MONTADOR2"_s,
                                        Qt::EditRole));
    EXPECT_EQ(Campo("FILRES") + Campo("CODRES"), u"001    21"_s);
    // a state chosen in its cell brings its text
    ASSERT_TRUE(grade->model()->setData(grade->model()->index(0, grade->ColumnIndex(u"FLGEST"_s)), u"C"_s,
                                        Qt::EditRole));
    EXPECT_EQ(Campo("SITUACAO"), u"Cancelada"_s);

    // not saved yet: it can be removed
    tela->btApagaCTClick();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Grade()->RecordCount(), 0);
    // Removing the unsaved order leaves nothing pending, so the screen has no change left to ask
    // about.
    EXPECT_FALSE(dm->TemAlteracoes());

    // a stored order cannot
    Limpa();
    tela->btPesquisarClick();
    VaiPara(u"3"_s);
    tela->btApagaCTClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Exclusão não permitida"_s});
    // value(0) gives an empty entry when no message was shown, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_EQ(Grade()->RecordCount(), 4);
    EXPECT_EQ(Gravadas(u"flgest"_s).size(), 4);
}

TEST_F(MontagemEdicaoTest, ExecutadaAppliedToEveryOrderWritesEachAndPrintsEachBlock)
{
    PesquisaTodas();
    Escolhe("cbAplSituacao", u"E"_s);
    tela->sb_SituacaoClick();
    // The cursor visits each order because Campo reads the current row only.
    for (const QString &o : {u"1"_s, u"2"_s, u"3"_s, u"4"_s}) {
        VaiPara(o);
        EXPECT_EQ(Campo("FLGEST") + u'/' + Campo("SITUACAO"), u"E/Executada"_s) << o.toStdString();
    }
    // Must come before the trigger below, which saves and prints in one go.
    const QString pdf = ImprimeEm(u"executadas"_s);
    QAction *padrao = tela->MenuOk()->findChild<QAction *>(u"Padrao"_s);
    ASSERT_TRUE(padrao);
    padrao->trigger();   // "Salva e Imprime" › "Padrão"
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_FALSE(ImprimeMontagens);
    EXPECT_TRUE(tela->ModoPesquisa());

    // one update per order: each one's change time is the server's now
    EXPECT_EQ(Gravadas(u"flgest, atu_em > '2026-04-01'"_s),
              (QStringList{u"1:E,t"_s, u"2:E,t"_s, u"4:E,t"_s, u"3:E,t"_s}));
    // Order 2 was already E, so its row is updated but no change of FLGEST is logged: four orders
    // written, three log lines.
    EXPECT_EQ(ListaMontagem(suite->Geral(), u"SELECT trim(sequen) || ' ' || msglog FROM tl_mon "
                                            u"WHERE datope > '2026-04-01' ORDER BY codfil, sequen"_s),
              (QStringList{u"1 FLGEST: A -> E"_s, u"4 FLGEST: A -> E"_s, u"3 FLGEST: C -> E"_s}));

    PrintedPdf impresso(pdf);
    ASSERT_TRUE(impresso.Valid());
    const QString texto = impresso.Text();
    KeepPrint(pdf, u"controle_montagem"_s);
    for (const QString &t : {u"Controle de Montagem"_s, u"Filial:"_s, u"Página:"_s, u"Emitido em"_s, u"por"_s,
                             u"JOSE DA SILVA"_s, u"JOANA D'AVILA"_s, u"CARLOS MOTORISTA"_s, u"JOSE DAMASCENO"_s,
                             u"RUA DAS PALMEIRAS"_s, u"01310"_s, u"RESIDENCIAL"_s, u"GUARDA-ROUPA"_s, u"MESA"_s,
                             u"MONTADOR1"_s, u"MONTADOR2"_s, u"7001"_s, u"7002"_s, u"7006"_s, u"Interurbana"_s,
                             u"Corretiva"_s, u"Dentro da Empresa"_s, u"12/03/2026"_s})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();
    // Four orders, four blocks: the new state and the two labels must each appear once per order.
    // It also shows that the print carries the applied state and not the one read by the search.
    EXPECT_EQ(texto.count(u"Executada"_s), 4);
    EXPECT_EQ(texto.count(u"Nº Nota:"_s), 4);
    EXPECT_EQ(texto.count(u"Gerada em:"_s), 4);
}

TEST_F(MontagemEdicaoTest, EveryChangedRowIsCheckedAndTheMessageNamesEachRow)
{
    PesquisaTodas();
    // the third order loses its assembler; a new order is left blank
    VaiPara(u"3"_s);
    Grade()->Edit();
    // The three fields describe one assembler, so they are emptied together; a null QVariant
    // clears the field.
    for (const char *campo : {"FILRES", "CODRES", "NOMRES"})
        TdmCTMontagem::GravaCampo(*Grade(), QString::fromLatin1(campo), QVariant());
    Grade()->Post();
    // The new order joins the four found by the search and becomes row 5.
    tela->btInsereCTClick();
    // the cursor on a complete, changed row: the others are checked too
    VaiPara(u"1"_s);
    Grade()->Edit();
    Grade()->FieldByName(u"LOCALI"_s).SetAsString(u"E"_s);
    Grade()->Post();
    EXPECT_FALSE(tela->btOkClick());
    ASSERT_EQ(respostas.Shown().size(), 1);
    // Order 3 is row 4, because order 4 sorts before it. The product reference stands in brackets
    // after the row number; the blank order has none, so its line ends at the number. Row 1 was
    // changed too but is complete and adds nothing. Each part ends in \n\r, in that order.
    EXPECT_EQ(respostas.Shown().at(0).text,
              u"Linha 4 (MES630):\n\rInforme o Montador\n\r"
              u"Linha 5:\n\rInforme o Montador\n\rInforme o Cliente\n\rInforme Filial do Produto\n\r"
              u"Informe Código do Produto\n\r"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    // The cursor was on row 1 when the save was asked for, so the check itself moved it.
    EXPECT_EQ(Grade()->RecNo(), 4);   // on the first row that lacks a value
    EXPECT_FALSE(tela->ModoPesquisa());
    EXPECT_TRUE(dm->TemAlteracoes());
    // Not even the complete row is saved: order 1 still has U in the database, and order 3 still
    // has its assembler. One incomplete row holds back the whole save.
    EXPECT_EQ(Gravadas(u"locali, filres"_s), (QStringList{u"1:U,001"_s, u"2:I,001"_s, u"4:U,001"_s, u"3:E,001"_s}));
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_mon"_s), u"4"_s);
}

TEST_F(MontagemEdicaoTest, AFailedSaveWritesNothingAndKeepsTheEdits)
{
    // The trigger refuses a single row, order 4 going to C, and lets the others through by
    // returning NEW; a BEFORE trigger that returned null would skip the update without an error.
    // This makes the save fail partway by the database's doing, after the screen's own checks have
    // passed.
    suite->Exec(uR"SQL(
CREATE FUNCTION tr_recusa_montagem() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequen = '         4' AND NEW.flgest = 'C' THEN
    RAISE EXCEPTION 'montagem 4 não pode ser cancelada';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_recusa_montagem BEFORE UPDATE ON tt_mon FOR EACH ROW EXECUTE FUNCTION tr_recusa_montagem();
)SQL"_s);
    PesquisaTodas();
    Escolhe("cbAplSituacao", u"C"_s);
    tela->sb_SituacaoClick();
    EXPECT_FALSE(tela->btOkClick());
    ASSERT_EQ(respostas.Shown().size(), 1);
    // The fixed opening is the screen's and the rest carries the database's message, so the two
    // are checked separately.
    EXPECT_TRUE(respostas.Shown().at(0).text.startsWith(u"Falha na gravação."_s));
    EXPECT_TRUE(respostas.Shown().at(0).text.contains(u"montagem 4 não pode ser cancelada"_s));
    // nothing written, the edits and the editing state kept
    EXPECT_EQ(Gravadas(u"flgest"_s), (QStringList{u"1:A"_s, u"2:E"_s, u"4:A"_s, u"3:C"_s}));
    EXPECT_FALSE(tela->ModoPesquisa());
    EXPECT_TRUE(W<QWidget>("btOk")->isEnabled());
    ASSERT_EQ(Grade()->RecordCount(), 4);
    for (const QString &o : {u"1"_s, u"2"_s, u"3"_s, u"4"_s}) {
        VaiPara(o);
        EXPECT_EQ(Campo("FLGEST"), u"C"_s) << o.toStdString();
    }
    // once the database accepts it, the same edits are written
    suite->Exec(u"DROP TRIGGER tg_recusa_montagem ON tt_mon; DROP FUNCTION tr_recusa_montagem();"_s);
    // Drops the failure message, so the check for no messages below speaks of the second save
    // only.
    respostas.Clear();
    // The menu's save item is used this time in place of btOkClick; no edit is made again in
    // between.
    tela->MenuOk()->findChild<QAction *>(u"MenuItemSalva"_s)->trigger();
    EXPECT_TRUE(tela->ModoPesquisa());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Gravadas(u"flgest"_s), (QStringList{u"1:C"_s, u"2:C"_s, u"4:C"_s, u"3:C"_s}));
}

TEST_F(MontagemEdicaoTest, UndoAndClosingAskAboutChanges)
{
    // Leaves order 1 with TIPMON changed from 1 to C in the grid and not saved. It searches afresh
    // each time, so every use starts from the stored rows.
    const auto muda = [this] {
        PesquisaTodas();
        VaiPara(u"1"_s);
        Grade()->Edit();
        Grade()->FieldByName(u"TIPMON"_s).SetAsString(u"C"_s);
        Grade()->Post();
    };
    // undo: No keeps the changes, Yes drops them
    muda();
    // The answer is queued before the click because the question is asked, and answered, inside
    // it.
    respostas.Queue(mb::IDNO);
    tela->btDesfazClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados. Deseja abandonar as alterações ?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Abandono de alteração"_s);
    EXPECT_FALSE(tela->ModoPesquisa());
    respostas.Queue(mb::IDYES);
    tela->btDesfazClick();
    EXPECT_TRUE(tela->ModoPesquisa());
    EXPECT_FALSE(dm->TemAlteracoes());

    // closing: Cancel keeps the window and the changes, No closes without saving
    muda();
    // Without this the list would still hold the two questions of the undo above.
    respostas.Clear();
    respostas.Queue(mb::IDCANCEL);
    // QWidget::close returns false when the window refuses to close, which is how Cancel shows
    // here.
    EXPECT_FALSE(tela->close());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados. Deseja gravar as alterações antes de sair da tela?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(dm->TemAlteracoes());
    respostas.Queue(mb::IDNO);
    EXPECT_TRUE(tela->close());
    EXPECT_EQ(Gravadas(u"tipmon"_s, u"sequen = '         1'"_s), QStringList{u"1:1"_s});

    // Yes saves, then closes
    delete tela;
    Abre();
    muda();
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    EXPECT_TRUE(tela->close());
    EXPECT_EQ(Gravadas(u"tipmon"_s, u"sequen = '         1'"_s), QStringList{u"1:C"_s});
}

TEST_F(MontagemEdicaoTest, ALayoutFileOfMontagemPrintsWhenChosen)
{
    // the report folder of the configuration, with a layout of its own under "Montagem"
    const QString rbpath = Valor(suite->Geral(), u"SELECT rbpath FROM tt_cfg"_s);
    Query muda(&suite->Geral());
    // The cast gives the parameter a type, which a null value, as may be bound at the end, does
    // not have by itself. With no WHERE the update reaches every row of tt_cfg.
    muda.SQL().SetText(u"UPDATE tt_cfg SET rbpath = :RBPATH::varchar"_s);
    muda.ParamByName(u"RBPATH"_s).SetAsString(pasta.path());
    muda.ExecSQL();
    ASSERT_TRUE(QDir(pasta.path()).mkpath(u"Montagem"_s));
    {
        // This form serves only to get at the built-in report. Its title is changed and the result
        // saved as a layout, so the title on the printed page tells which of the two was used.
        TfrmReportCTMontagem form(Grade());
        report::Report *rp = form.Relatorio(u"rpCTMontagem"_s);
        ASSERT_TRUE(rp);
        rp->FindElement(u"lbTitulo"_s)->text = u"Montagens do Dia"_s;
        // The file's base name is what the menu shows: DIA.RTM gives the item "DIA".
        report::SaveTemplate(*rp, QDir(pasta.path()).filePath(u"Montagem/DIA.RTM"_s));
    }

    PesquisaTodas();
    VaiPara(u"2"_s);
    Grade()->Edit();
    Grade()->FieldByName(u"LOCALI"_s).SetAsString(u"E"_s);
    Grade()->Post();
    TRBPopupMenu *menu = tela->MenuOk();
    // The layout must be on disk before this call, which makes the menu take up the folder's
    // files.
    menu->AtualizaMenu();
    TRBMenuItem *dia = nullptr;
    // The item is found by its text, not by an object name as for the fixed items of the same
    // menu.
    for (TRBMenuItem *item : menu->findChildren<TRBMenuItem *>())
        if (item->text() == u"DIA"_s)
            dia = item;
    ASSERT_TRUE(dia);
    const QString pdf = ImprimeEm(u"layout_dia"_s);
    // Choosing a layout saves before it prints: the change of order 2 is in the database below
    // without any call to btOkClick.
    dia->trigger();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Gravadas(u"locali"_s, u"sequen = '         2'"_s), QStringList{u"2:E"_s});
    PrintedPdf impresso(pdf);
    ASSERT_TRUE(impresso.Valid());
    EXPECT_TRUE(impresso.Text().contains(u"Montagens do Dia"_s));
    EXPECT_FALSE(impresso.Text().contains(u"Controle de Montagem"_s));
    EXPECT_TRUE(impresso.Text().contains(u"Dentro da Empresa"_s));

    // The folder in use goes away with the fixture, so the configuration must not keep pointing to
    // it. An empty path is written back as null.
    muda.ParamByName(u"RBPATH"_s).SetValue(rbpath.isEmpty() ? QVariant() : QVariant(rbpath));
    muda.ExecSQL();
}

TEST_F(MontagemEdicaoTest, TheLookupCellsOfTheGridFindTheProductAndTheCustomer)
{
    tela->btInsereCTClick();
    DBGrid *grade = W<DBGrid>("grdMontagem");
    // what the grid and the cell handlers post to the event loop, and the editors they let go
    const auto eventos = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    // Opens the editor of a cell in the first row and returns it, or null if the cell gives no
    // line edit, hence the ASSERT after each use. It takes the first line edit in the viewport, so
    // eventos has to clear the previous one before the next cell is opened.
    const auto editaCelula = [grade](const QString &campo) -> QLineEdit * {
        const QModelIndex celula = grade->model()->index(0, grade->ColumnIndex(campo));
        grade->setCurrentIndex(celula);
        grade->edit(celula);
        return grade->viewport()->findChild<QLineEdit *>();
    };
    // a reference typed into its cell: the product is looked up once the cell is written
    QLineEdit *referencia = editaCelula(u"REFPRO"_s);
    ASSERT_TRUE(referencia);
    referencia->setText(u"GRD600"_s);
    QTest::keyClick(referencia, Qt::Key_Return);
    // Needed before the checks: the lookup is not finished when the key press returns.
    eventos();
    EXPECT_EQ(Campo("FILMAT") + Campo("CODMAT"), u"001   60"_s);
    EXPECT_EQ(Campo("DESMAT"), u"GUARDA-ROUPA"_s);
    // the button of the customer's cell opens the partner lookup
    SetModalRunner([this](QDialog &d) {
        if (&d != par)
            return int(QDialog::Rejected);
        d.setResult(QDialog::Rejected);
        d.show();
        par->findChild<QLineEdit *>(u"edNomeInicia"_s)->setText(u"JOSE DA"_s);
        par->Pesquisar();
        par->Confirmar();
        d.hide();
        return d.result();
    });
    QLineEdit *cliente = editaCelula(u"NOMCLI"_s);
    ASSERT_TRUE(cliente);
    QAction *consulta = cliente->findChild<QAction *>(u"consulta"_s);
    ASSERT_TRUE(consulta);
    consulta->trigger();
    eventos();
    EXPECT_EQ(Campo("FILCLI") + Campo("CODCLI") + u'/' + Campo("NOMCLI"), u"001   201/JOSE DA SILVA"_s);
}

TEST_F(MontagemEdicaoTest, ObservationsAreEditedAsTextAndStoredAsRichText)
{
    PesquisaTodas();
    VaiPara(u"1"_s);
    DBGrid *grade = W<DBGrid>("grdMontagem");
    // A line break, accented letters and braces: braces and backslashes are syntax in RTF, so the
    // text only survives if it is escaped on the way in and decoded on the way out.
    const QString nova = u"Levar a furadeira\nMontar até às 18h {sala}"_s;
    QString vista;
    bool somenteLeitura = false;
    SetModalRunner([&](QDialog &d) {
        auto *texto = d.findChild<QPlainTextEdit *>(u"mmObservacao"_s);
        vista = texto->toPlainText();
        somenteLeitura = texto->isReadOnly();
        // A read-only text is only looked at, so one runner serves both double clicks below and
        // notes which kind it met.
        if (somenteLeitura)
            return int(QDialog::Rejected);
        texto->setPlainText(nova);
        return int(QDialog::Accepted);
    });
    // RecNo counts from 1 and the model's rows from 0, so record 1 is row 0.
    const int linha = Grade()->RecNo() - 1;
    Q_EMIT grade->doubleClicked(grade->model()->index(linha, grade->ColumnIndex(u"TXTOBS"_s)));
    EXPECT_EQ(vista, u"LEVAR A FURADEIRA"_s);
    EXPECT_FALSE(somenteLeitura);
    // The cell shows the text on one line: the line break appears as a space.
    EXPECT_EQ(Campo("TXTOBS"), u"Levar a furadeira Montar até às 18h {sala}"_s);
    // the customer's observation is shown, never changed
    Q_EMIT grade->doubleClicked(grade->model()->index(linha, grade->ColumnIndex(u"TXTOBSCLI"_s)));
    EXPECT_TRUE(somenteLeitura);

    ASSERT_TRUE(tela->btOkClick());
    const QString gravada = Valor(suite->Geral(), u"SELECT observ FROM tt_mon WHERE sequen = '         1'"_s);
    EXPECT_TRUE(gravada.startsWith(u"{\\rtf1"_s)) << gravada.toStdString();
    // The database's own conversion reads the text back. Line ends are brought to \n and outer
    // blanks trimmed before comparing, so only the content counts and not how RTF ends its
    // paragraphs.
    QString lida = Valor(suite->Geral(), u"SELECT rtf2txt(observ) FROM tt_mon WHERE sequen = '         1'"_s);
    lida.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(lida.trimmed(), nova);
}
