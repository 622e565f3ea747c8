// The delivery items of the load distribution worked as the delivery staff do: the state
// drop-down and its refusals, the separated quantity's multiple, splitting, replicating a
// state or a load, the marks, a load chosen and then removed, and the windows opened for the
// current row with what they are handed.
#include "tela_logistica.h"

#include "foundation/ljufnger_formularios.h"
#include "shell/ljfprinc.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the item grid. Its helpers drive the widgets and data sets that the base class
// exposes, and the tests chain them: change the tables by SQL, reload the screen, make a row
// current, type into it, then compare the row and the messages raised.
class ItensLogistica : public logistica::TelaLogistica {
protected:
    // The state, separated and to-separate quantities and load of the rows of one document
    // item, in grid order.
    QStringList Partes(const char *campoChave, const QVariant &chave)
    {
        // A row comes out as state, space, CONTEM, slash, QTDSEP, so "P 6/14" is state P with 6
        // separated out of 14. The walk moves the cursor of the shared item data set, so a caller
        // can't count on its earlier row still being current.
        QStringList out;
        Query &q = Itens();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QLatin1String(campoChave)).Value() == chave)
                out << Campo(q, "FLGEST") + u' ' + QString::number(Num(q, "CONTEM")) + u'/'
                           + QString::number(Num(q, "QTDSEP"));
        return out;
    }
    QStringList Oferecidas()
    {
        // The drop-down handler is called directly, without opening a list, and answers for the
        // current row. The second half of each pair is kept in the order offered, so the tests
        // check order as well as content.
        QStringList out;
        for (const auto &i : W<DBGrid>("gd_Montagem")->OnComboDropDown(u"FLGEST"_s))
            out << i.second.toString();
        return out;
    }
    void Divide(const QString &partes)
    {
        // The runner must be in place before the key press, because the input box is answered
        // while the key is being handled. It types the text and accepts, or rejects when the text
        // is empty, which is how a test cancels. Resetting it afterwards keeps later dialogs from
        // being answered this way.
        SetModalRunner([partes](QDialog &d) {
            d.findChild<QLineEdit *>(u"edValor"_s)->setText(partes);
            return partes.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_F3);
        SetModalRunner(nullptr);
    }
    void Recarrega()
    {
        // The answer is queued before the click, since a question would come up during it. With
        // bt_Atualizar disabled, bt_Desfaz does the reloading instead. Tests call this after
        // writing to the tables so that the grid shows the new values.
        respostas.Queue(6);
        if (W<QWidget>("bt_Atualizar")->isEnabled())
            Clica("bt_Atualizar");
        else
            Clica("bt_Desfaz");
    }
};

TEST_F(ItensLogistica, TheStateDropDownOffersRefusesAndTakesTheItemOutOfItsLoad)
{
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'O' WHERE sequen = '       116'"_s);
    Recarrega();
    Item(u"111"_s);
    // O is among the states offered, yet choosing it is refused just below with a message and the
    // row keeps A. Being in the list doesn't mean that a state can be chosen by hand.
    EXPECT_EQ(Oferecidas(), (QStringList{u"A"_s, u"F"_s, u"O"_s, u"N"_s, u"P"_s}));
    // Earlier messages are dropped so that the comparison sees only what the next step raises. The
    // same clearing comes before the other message checks.
    respostas.Clear();
    NoItem("FLGEST", u"O"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"A situação não pode ser alterada para \"Encomendado\", caso deseje encomendar "
                                             u"altere para \"Em Falta\" e clique no botão de encomenda ao lado."_s});
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"A"_s);
    // missing: what was to separate is missing
    NoItem("FLGEST", u"F"_s);
    // State and missing quantity are joined into one text: F3 means that all 3 units to separate
    // went to missing. That state also enables the order button.
    EXPECT_EQ(Campo(Itens(), "FLGEST") + QString::number(Num(Itens(), "QTDFAL")), u"F3"_s);
    EXPECT_TRUE(W<QWidget>("bt_Encomendar")->isEnabled());
    Item(u"116"_s);
    respostas.Clear();
    NoItem("FLGEST", u"A"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Um produto encomendado não pode ser alterado."_s});
    EXPECT_EQ(Campo(Itens(), "FLGEST"), u"O"_s);
    Item(u"106"_s);
    EXPECT_EQ(Oferecidas(), (QStringList{u"C"_s, u"D"_s}));

    // in load 1: 'N' takes the item out of its load, 'C' keeps it there
    struct Caso {
        const char *nota;
        const char *situacao;
        QString cargas;
        QString retirado;
    };
    // Each case needs its own starting point: item 108 is put in state D, and the state of load
    // record 2 is set to A, before the reload brings both to the screen.
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'D' WHERE sequen = '       108'; UPDATE tt_rom SET flgest = 'A' WHERE"
                u" sequen = '         2'"_s);
    Recarrega();
    const Caso casos[] = {
        {"not to separate", "N", QString(), u"T"_s},
        {"cancelled to return", "C", u"XYZ9K88-001/2"_s, u"F"_s},
    };
    for (const Caso &c : casos) {
        // The N case works on the view of load 1 and the C case on that of load 2, which is why
        // the load expected to be kept in the second case ends in /2.
        VisaoCarga(QString::fromLatin1(c.situacao) == u"N"_s ? u"1"_s : u"2"_s);
        Itens().First();
        NoItem("FLGEST", QString::fromLatin1(c.situacao));
        EXPECT_EQ(Campo(Itens(), "FLGEST"), QString::fromLatin1(c.situacao)) << c.nota;
        EXPECT_EQ(Campo(Itens(), "CARGAS"), c.cargas) << c.nota;
        EXPECT_EQ(Campo(Itens(), "RETIRADO_CARGA"), c.retirado) << c.nota;
        // Both states leave nothing separated, whether or not the item stays in its load.
        EXPECT_EQ(Num(Itens(), "CONTEM"), 0) << c.nota;
    }
}

TEST_F(ItensLogistica, TheSeparatedQuantityIsAMultipleOfTheSaleMultiple)
{
    // With 20 sold and a sale multiple of 6, a typed 12 is two multiples and is taken, while 12.5
    // is refused. The quantity is typed with a decimal comma.
    suite->Exec(u"UPDATE tt_ive SET qtdmov = 20 WHERE sequen = '        11' AND numite = 1;"
                u" UPDATE tt_gra SET qtdmul = 6 WHERE codmat = '  302'"_s);
    Recarrega();
    Item(u"111"_s);
    NoItem("FLGEST", u"P"_s);
    Item(u"111"_s);
    respostas.Clear();
    NoItem("CONTEM", u"12,5"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"A quantidade separada deve ser múltipla de: 6."_s});
    // A refused quantity leaves the field null instead of zero or the typed number, and the
    // separated value stays at 0.
    EXPECT_TRUE(Itens().FieldByName(u"CONTEM"_s).IsNull());
    EXPECT_EQ(Num(Itens(), "VLRSEP"), 0);
    respostas.Clear();
    NoItem("CONTEM", u"12"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Num(Itens(), "CONTEM"), 12);
    EXPECT_EQ(Num(Itens(), "VLRSEP"), 180);   // 12 x 300 / 20
}

TEST_F(ItensLogistica, ASplitKeepsWholeMultiplesAndTheLastPartTakesTheRest)
{
    struct Caso {
        const char *nota;
        double contem, multiplo, quantidade;   // separated, sale multiple, the sale item's quantity
        QString partes;                        // typed into the input box
        QStringList mensagens;
        QStringList linhas;                    // state, separated/to separate of each part
    };
    // The expected rows follow one rule: divide the separated quantity by the parts, round down to
    // the multiple, and give the last part the remainder. 12 in 3 is 4 each, rounded down to 3 for
    // a multiple of 3, so the parts are 3, 3 and 6. Units not yet separated also go to the last
    // part: 12 of 20 in 2 gives 6/6 and 6/14.
    const Caso casos[] = {
        {"10 in 3", 10, 0, 10, u"3"_s, {}, {u"P 3/3"_s, u"P 3/3"_s, u"P 4/4"_s}},
        {"12 of multiples of 3 in 3", 12, 3, 12, u"3"_s, {}, {u"P 3/3"_s, u"P 3/3"_s, u"P 6/6"_s}},
        {"10 of multiples of 3 in 2: nothing lost", 10, 3, 10, u"2"_s, {}, {u"P 3/3"_s, u"P 7/7"_s}},
        {"12 of 20 in 2: the rest to separate with the last", 12, 0, 20, u"2"_s, {}, {u"P 6/6"_s, u"P 6/14"_s}},
        {"1 without multiple", 1, 0, 1, u"2"_s,
         {u"Somente é permitido dividir um orçamento/NF que possua mais que 2 itens separados!"_s}, {u"P 1/1"_s}},
        {"5 of multiples of 3", 3, 3, 5, u"2"_s,
         {u"Somente é permitido dividir um orçamento/NF que possua mais que 2 itens separados!"_s}, {u"P 3/5"_s}},
        {"more parts than units", 3, 0, 3, u"4"_s, {u"A quantidade informada deve estar entre 2 e 3"_s}, {u"P 3/3"_s}},
        {"not a number", 3, 0, 3, u"dois"_s, {u"Número inválido"_s}, {u"P 3/3"_s}},
        {"cancelled", 3, 0, 3, QString(), {}, {u"P 3/3"_s}},
    };
    // The loop doesn't confirm with bt_OK, so each round starts again from the tables and the
    // parts of the round before don't add to the rows counted.
    for (const Caso &c : casos) {
        suite->Exec(u"UPDATE tt_ive SET qtdmov = %1 WHERE sequen = '        11' AND numite = 1;"
                    u" UPDATE tt_gra SET qtdmul = %2 WHERE codmat = '  302'"_s.arg(c.quantidade).arg(c.multiplo));
        // separated as picked (whatever the multiple), or typed when less than the whole
        const bool inteiro = c.contem == c.quantidade;
        // Writing the whole quantity by SQL gets round the multiple check made on typing: 10 with
        // a multiple of 3 could not be typed. A partial quantity is typed through Separa instead,
        // which has to wait for the reload because it works on the screen.
        suite->Exec(inteiro ? u"UPDATE tt_ivo SET flgest = 'P', contem = %1 WHERE sequen = '       111'"_s.arg(c.contem)
                            : u"UPDATE tt_ivo SET flgest = 'A', contem = NULL WHERE sequen = '       111'"_s);
        Recarrega();
        if (!inteiro)
            Separa(u"111"_s, c.contem, QString());
        Item(u"111"_s);
        respostas.Clear();
        Divide(c.partes);
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
        EXPECT_EQ(Partes("SEQIVE", u"        11"_s), c.linhas) << c.nota;
    }
    // a part cannot be split again; the parts are written once, each a delivery item
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'A', contem = NULL WHERE sequen = '       111'"_s);
    Recarrega();
    // The last case of the table left a sale quantity of 3 and no multiple, so splitting 3 into 3
    // gives one unit to each part.
    Separa(u"111"_s, 3, u"ABC1D23-001/1"_s);
    Item(u"111"_s);
    Divide(u"3"_s);
    ASSERT_EQ(Partes("SEQIVE", u"        11"_s).size(), 3);
    respostas.Clear();
    Divide(u"2"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido dividir itens que já foram dividos!"_s});
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // Each stored part reads state, quantity, load and signat. 0011 is branch 001 followed by the
    // trimmed load number 1, so all three parts kept the load chosen before the split.
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, filrom || trim(seqrom), signat FROM tt_ivo WHERE filive = '001'"
                     u" AND seqive = '        11' AND numive = 1 ORDER BY sequen"_s),
              (QStringList{u"P|1.0000|0011|0"_s, u"P|1.0000|0011|0"_s, u"P|1.0000|0011|0"_s}));
    // an item of a printed manifest note is not split
    Item(u"115"_s);
    respostas.Clear();
    Divide(u"2"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido alterar um item que já tenha nota impressa!"_s});
}

TEST_F(ItensLogistica, ReplicatingKeepsStoredStatesThatCannotChangeAndLoadsFollowTheState)
{
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'O' WHERE sequen = '       116'"_s);
    Recarrega();
    // the menu follows the column
    Item(u"101"_s);
    DBGrid *grade = W<DBGrid>("gd_Montagem");
    // The current column decides what is replicated: on FLGEST the menu names that column and the
    // button is enabled, on DESMAT the button is disabled. The menu pointer is kept and its texts
    // are read again after later column changes.
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"FLGEST"_s)));
    QMenu *menu = W<QToolButton>("bt_Replicar")->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), u"Replicar 'Situação' para todos"_s);
    EXPECT_EQ(menu->actions().at(1)->text(), u"Replicar 'Situação' para marcados"_s);
    EXPECT_TRUE(W<QWidget>("bt_Replicar")->isEnabled());
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"DESMAT"_s)));
    EXPECT_FALSE(W<QWidget>("bt_Replicar")->isEnabled());

    // 'P' to every row: the ordered item stays ordered, the one to return stays so
    Item(u"101"_s);
    NoItem("FLGEST", u"P"_s);
    Item(u"101"_s);
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"FLGEST"_s)));
    menu->actions().at(0)->trigger();
    // Moves to the item and joins its state and separated quantity. P3 shows that replicating P
    // also filled in the 3 units, while O0 and D1 are rows that the replication left in their
    // state.
    const auto situacao = [&](const char *item) {
        Item(QString::fromLatin1(item));
        return QString(Campo(Itens(), "FLGEST") + QString::number(Num(Itens(), "CONTEM")));
    };
    EXPECT_EQ(situacao("111"), u"P3"_s);
    EXPECT_EQ(situacao("116"), u"O0"_s);
    EXPECT_EQ(situacao("106"), u"D1"_s);
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());

    // from a row to return nothing is replicated
    Item(u"106"_s);
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"FLGEST"_s)));
    respostas.Clear();
    Clica("bt_Replicar");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é possível replicar um item Devolvido!"_s});

    // a load replicated onto marked rows: those in 'P' go into it, the others out of theirs
    Item(u"101"_s);
    NoItem("CARGAS", u"ABC1D23-001/1"_s);
    // Marks are cleared first so that just 111 and 116 are marked. One is in P and the other is
    // ordered, which gives one row that takes the load and one that is taken out.
    Clica("bt_DesmarcaTodos");
    for (const char *item : {"111", "116"}) {
        Item(QString::fromLatin1(item));
        NoItem("VIRTUAL", u"T"_s);
    }
    Item(u"101"_s);
    grade->setCurrentIndex(grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"CARGAS"_s)));
    EXPECT_EQ(menu->actions().at(1)->text(), u"Replicar 'Carga' para marcados"_s);
    Clica("bt_Replicar");
    Item(u"111"_s);
    EXPECT_EQ(QString(Campo(Itens(), "CARGAS") + u'|' + Campo(Itens(), "NEW_SEQROM").trimmed()), u"ABC1D23-001/1|1"_s);
    Item(u"116"_s);
    EXPECT_EQ(Campo(Itens(), "CARGAS") + u'|' + Campo(Itens(), "RETIRADO_CARGA"), u"|T"_s);
    Item(u"106"_s);
    EXPECT_TRUE(Campo(Itens(), "CARGAS").isEmpty());
}

TEST_F(ItensLogistica, MarksAreInvertedSetAndCleared)
{
    // Counts by walking the rows and adding one for each T. This moves the current row, which
    // doesn't matter here because the buttons clicked afterwards act on the whole grid.
    const auto marcados = [&] {
        int n = 0;
        for (Itens().First(); !Itens().Eof(); Itens().Next())
            n += Campo(Itens(), "VIRTUAL") == u"T"_s;
        return n;
    };
    const int total = Itens().RecordCount();
    Item(u"111"_s);
    NoItem("VIRTUAL", u"T"_s);
    // Marking a single row is enough to enable bt_OK, even with no other field changed.
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());
    Clica("bt_InverteMarcas");
    EXPECT_EQ(marcados(), total - 1);
    Clica("bt_MarcaTodos");
    EXPECT_EQ(marcados(), total);
    Clica("bt_DesmarcaTodos");
    EXPECT_EQ(marcados(), 0);
}

TEST_F(ItensLogistica, AnItemWhoseChosenLoadIsRemovedGoesBackToItsStoredLoad)
{
    VisaoCarga(u"1"_s);
    tela->IncluiCarga(u"ABC2E34"_s);
    // The load just included is the current row of the load data set, so its name is read before
    // the view changes.
    const QString nova = Campo(Cargas(), "CARGAS").trimmed();
    // item 102 of load 1 moved to the new load, which is then given up
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    NoItem("CARGAS", nova);
    EXPECT_EQ(Campo(Itens(), "CARGAS"), nova);
    // The cancel button works on the current load, so the new one must be found first. The
    // assertion stops the test here, as otherwise another load would be cancelled.
    ASSERT_TRUE(Cargas().Locate(u"PLACAS"_s, u"ABC2E34"_s));
    Clica("bt_CancelaCarga");
    EXPECT_FALSE(Cargas().Locate(u"PLACAS"_s, u"ABC2E34"_s));
    // the views are rebuilt from the stored loads: the item is back on load 1 with its weight
    VisaoSemCarga();
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    EXPECT_EQ(Campo(Itens(), "CARGAS") + u'|' + Campo(Itens(), "NEW_SEQROM").trimmed() + u'|'
                  + Campo(Itens(), "RETIRADO_CARGA"),
              u"ABC1D23-001/1|1|F"_s);
    EXPECT_EQ(Num(Cargas(), "TOTPES"), 12.5);
}

TEST_F(ItensLogistica, StockHistoryAndNoteWindowsOpenWithWhatTheyAreHanded)
{
    TfrmMenu menu;
    TfrmMenu *anterior = frmMenu;
    // The global menu pointer is replaced by a local object and has to be put back before the test
    // ends, when that object is destroyed.
    frmMenu = &menu;
    QStringList abertas;
    // stand-ins of the three windows: their name and what they were handed
    for (const char *nome : {"frmSalEst", "Frmhispro", "FrmConNot"})
        RegistraFormulario(QString::fromLatin1(nome), [&abertas, nome](QWidget *parent) {
            // The values are read while the window is being created because they are emptied once
            // it has opened, as the two isEmpty checks confirm. The text is name, history
            // reference, then branch/series/ECF/number, with padding kept as handed over.
            abertas << QString::fromLatin1(nome) + u':' + ReferenciaHistorico() + u':' + NotaConsultaFilial() + u'/'
                           + NotaConsultaSerie() + u'/' + NotaConsultaECF() + u'/' + NotaConsultaNumero();
            auto *w = new QWidget(parent);
            w->setObjectName(QString::fromLatin1(nome));
            return w;
        });
    Item(u"111"_s);
    QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_F4);
    QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_F5);
    EXPECT_TRUE(ReferenciaHistorico().isEmpty());
    // the first document is the first note; a DAV has no note to show
    tela->Dados().qr_Pedidos->First();
    QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_F7);
    ASSERT_TRUE(tela->Dados().qr_Pedidos->Locate(u"DOCUME"_s, u"Orçamento 001-O/1"_s));
    respostas.Clear();
    QTest::keyClick(W<QWidget>("gd_Montagem"), Qt::Key_F7);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Pedido não possui vínculo com nenhuma Nota Fiscal!"_s});
    // The whole list is compared in order, so it also shows that the second F7, on the document
    // without a note, opened no window.
    EXPECT_EQ(abertas, (QStringList{u"frmSalEst:MES01:///"_s, u"Frmhispro:MES01:///"_s,
                                    u"FrmConNot::001/1 /001/   123"_s}));
    EXPECT_TRUE(NotaConsultaFilial().isEmpty());
    frmMenu = anterior;
}

} // namespace
