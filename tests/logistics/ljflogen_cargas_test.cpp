// The loads of the load distribution worked as the delivery staff do: new loads numbered
// from SQROM, plates typed or chosen among the vehicles, the state drop-down, cancelling with
// every check (items hidden from the grid or only in the database included), the running
// totals and the loads the items' drop-down offers.
#include "tela_logistica.h"

#include "logistics/ljdlcvei.h"
#include "logistics/ljflcvei.h"

#include "support/screenshot.h"

#include <QCheckBox>
#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class CargasLogistica : public logistica::TelaLogistica {
protected:
    QStringList Codigos()
    {
        QStringList out;
        Query &q = Cargas();
        const int linha = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            out << Campo(q, "CODIGO").trimmed() + u'|' + Campo(q, "FLGEST") + u'|' + Campo(q, "PLACAS");
        if (linha > 0)
            q.SetRecNo(linha);
        return out;
    }
    // The texts of the loads the items' load column offers.
    QStringList Oferecidas()
    {
        QStringList out;
        for (const auto &i : W<DBGrid>("gd_Montagem")->OnComboDropDown(u"CARGAS"_s))
            out << i.second.toString().trimmed();
        return out;
    }
};

TEST_F(CargasLogistica, ANewLoadTakesTheNextNumberAndWithoutOneNoLoadIsAdded)
{
    VisaoCarga(u"1"_s);
    Clica("bt_IncluiCarga");
    EXPECT_EQ(Campo(Cargas(), "SEQUEN"), u"       101"_s);
    EXPECT_EQ(Campo(Cargas(), "CODIGO") + Campo(Cargas(), "FLGEST") + Campo(Cargas(), "TIPMOT"), u"001/101AO"_s);
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());
    EXPECT_TRUE(tela->Dados().qr_Totais->Locate(u"FILROM;SEQROM"_s, {u"001"_s, u"       101"_s}));
    // without plate and items, cancelling it removes it; its number is not taken again
    Clica("bt_CancelaCarga");
    EXPECT_EQ(Codigos(), (QStringList{u"001/1|A|ABC1D23"_s, u"001/2|F|XYZ9K88"_s, u"001/3|A|DEF4G56"_s}));
    EXPECT_FALSE(tela->Dados().qr_Totais->Locate(u"FILROM;SEQROM"_s, {u"001"_s, u"       101"_s}));
    tela->IncluiCarga();
    EXPECT_EQ(Campo(Cargas(), "SEQUEN"), u"       102"_s);

    // the sequence cannot be read: the message, and no load
    suite->Exec(u"ALTER SEQUENCE sqrom RENAME TO sqrom_fora"_s);
    respostas.Clear();
    const int cargas = Cargas().RecordCount();
    EXPECT_FALSE(tela->IncluiCarga());
    suite->Exec(u"ALTER SEQUENCE sqrom_fora RENAME TO sqrom"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Erro ao obter nova sequência de romaneio! Erro: "_s));
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_EQ(Cargas().RecordCount(), cargas);
}

TEST_F(CargasLogistica, PlatesTypedAreLookedUpAndThreeChosenMakeTwoNewLoads)
{
    VisaoCarga(u"1"_s);
    NaCarga("PLACAS", u"ZZZ9999"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Veículo não cadastrado!"_s});
    EXPECT_EQ(Campo(Cargas(), "PLACAS"), u"ABC1D23"_s);
    NaCarga("PLACAS", u"abc2e34 "_s);
    EXPECT_EQ(Campo(Cargas(), "PLACAS") + u' ' + Campo(Cargas(), "CARGAS").trimmed(), u"ABC2E34 ABC2E34-001/1"_s);
    EXPECT_TRUE(Oferecidas().contains(u"ABC2E34-001/1"_s));

    // the vehicle lookup: every vehicle in use, three ticked
    TdmLocalizaVeiculo dmVei;
    TfrmLocalizaVeiculo vei;
    int dialogos = 0;
    SetModalRunner([&](QDialog &d) {
        ++dialogos;
        d.show();
        for (QCheckBox *c : d.findChildren<QCheckBox *>())
            c->setChecked(false);
        vei.bt_PesquisarClick();
        DBGrid *grade = d.findChild<DBGrid *>(u"gd_Vei"_s);
        Query &q = *grade->DataSet();
        for (const QString &placa : {u"DEF4G56"_s, u"ABC9Z99"_s, u"XYZ9K88"_s}) {
            EXPECT_TRUE(q.Locate(u"PLACAS"_s, placa));
            const QModelIndex celula = grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"virtual"_s));
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        }
        vei.bt_OkClick();
        d.hide();
        return d.result();
    });
    VisaoCarga(u"3"_s);
    EXPECT_TRUE(W<DBGrid>("gd_Cargas")->ClickEditButton(u"PLACAS"_s));
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u"|"_s).toStdString();
    // in the dialog's order: the first to the current load, the others to new loads
    EXPECT_EQ(Codigos(), (QStringList{u"001/1|A|ABC2E34"_s, u"001/2|F|XYZ9K88"_s, u"001/3|A|XYZ9K88"_s,
                                      u"001/101|A|ABC9Z99"_s, u"001/102|A|DEF4G56"_s}));
    // a closed load takes no plate from the lookup
    VisaoCarga(u"2"_s);
    EXPECT_TRUE(W<DBGrid>("gd_Cargas")->ClickEditButton(u"PLACAS"_s));
    EXPECT_EQ(dialogos, 1);
    SetModalRunner(nullptr);
}

TEST_F(CargasLogistica, TheStateDropDownOffersAndRefuses)
{
    VisaoCarga(u"1"_s);
    const auto oferecidas = [&] {
        QStringList out;
        for (const auto &i : W<DBGrid>("gd_Cargas")->OnComboDropDown(u"FLGEST"_s))
            out << i.second.toString();
        return out;
    };
    EXPECT_EQ(oferecidas(), (QStringList{u"A"_s, u"F"_s}));
    // a load without documents cannot be closed
    VisaoCarga(u"3"_s);
    NaCarga("FLGEST", u"F"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido fechar uma carga sem orçamento vinculado!"_s});
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"A"_s);
    // a closed load's state is not editable
    VisaoCarga(u"2"_s);
    EXPECT_FALSE(NaCarga("FLGEST", u"A"_s));
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"F"_s);
    // load 1 has its item's DAV: it closes, and is confirmed at OK
    VisaoCarga(u"1"_s);
    respostas.Clear();
    NaCarga("FLGEST", u"F"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"F"_s);
    EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled());
    // a load being cancelled offers back its stored state
    VisaoCarga(u"3"_s);
    respostas.Queue(6);
    Clica("bt_CancelaCarga");
    EXPECT_EQ(oferecidas(), (QStringList{u"A"_s, u"C"_s}));
    NaCarga("FLGEST", u"A"_s);
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"A"_s);
}

TEST_F(CargasLogistica, CancellingChecksEveryItemOfTheLoadShownOrNot)
{
    // load 3: a delivered item only in the database; load 6 is not listed; load 2 closed with
    // an item of its own
    suite->Exec(uR"SQL(
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, contem, filrom, seqrom)
VALUES ('001', '       120', '001', 'O', '00000001', 8, 'E', 1, '001', '         3');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest)
VALUES ('001', '         1', '001', '        11', '         0', 'C');
)SQL"_s);
    Clica("bt_Atualizar");
    struct Caso {
        const char *nota;
        QString carga;
        QString sql;   // run before, on the database, then the screen reads it again
        QStringList mensagens;
        QString situacao;
    };
    const QString itensAtivos = u"Para cancelar uma carga é necessário que todos os seus itens estejam cancelados!"_s;
    const Caso casos[] = {
        {"an item shown in the load", u"1"_s, QString(), {itensAtivos}, u"A"_s},
        {"a closed load with its item", u"2"_s, QString(), {itensAtivos}, u"F"_s},
        {"an item only in the database", u"3"_s, QString(), {itensAtivos}, u"A"_s},
        {"a manifest note not cancelled", u"3"_s,
         u"UPDATE tt_ivo SET flgest = 'C' WHERE sequen = '       120';"
         u" INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest)"
         u" VALUES ('001', '         3', '001', '        99', '         0', 'N')"_s,
         {u"Não é permitido cancelar carga que já tenha notas impressas!"_s}, u"A"_s},
        {"a closed load whose items are cancelled", u"2"_s,
         u"UPDATE tt_ivo SET flgest = 'C' WHERE sequen = '       108';"
         u" UPDATE tt_iro SET flgest = 'C' WHERE sequen = '         3'"_s,
         {u"Deseja cancelar a carga?"_s}, u"C"_s},
        {"no live item: asked, and cancelled", u"3"_s, QString(), {u"Deseja cancelar a carga?"_s}, u"C"_s},
        {"already cancelled", u"3"_s, QString(), {u"Carga já está marcada para ser cancelada!"_s}, u"C"_s},
    };
    for (const Caso &c : casos) {
        if (!c.sql.isEmpty()) {
            suite->Exec(c.sql);
            respostas.Queue(6);
            Clica("bt_Desfaz");
            if (W<QWidget>("bt_Atualizar")->isEnabled())
                Clica("bt_Atualizar");
        }
        VisaoCarga(c.carga);
        respostas.Clear();
        respostas.Queue(6);
        Clica("bt_CancelaCarga");
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
        EXPECT_EQ(Campo(Cargas(), "FLGEST"), c.situacao) << c.nota;
    }
    // an item moved into a cancelled load at another station stops the save
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'P', contem = 1, filrom = '001', seqrom = '         3' WHERE sequen = '       116'"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts().value(0).left(80), itensAtivos.left(80));
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_rom WHERE sequen IN ('         2', '         3') ORDER BY sequen"_s),
              (QStringList{u"F"_s, u"A"_s}));
    // load 3 was read again, with the item now in it; load 2 is still to cancel and is saved
    VisaoCarga(u"3"_s);
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"A"_s);
    respostas.Clear();
    Clica("bt_CancelaCarga");
    EXPECT_EQ(respostas.Texts(), QStringList{itensAtivos});
    VisaoCarga(u"2"_s);
    EXPECT_EQ(Campo(Cargas(), "FLGEST"), u"C"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_rom WHERE sequen IN ('         2', '         3') ORDER BY sequen"_s),
              (QStringList{u"C"_s, u"A"_s}));
    // the item taken out of load 3 again, load 3 is cancelled too
    suite->Exec(u"UPDATE tt_ivo SET flgest = 'A', contem = NULL, filrom = NULL, seqrom = NULL WHERE sequen = '       116'"_s);
    Clica("bt_Atualizar");
    VisaoCarga(u"3"_s);
    respostas.Clear();
    respostas.Queue(6);
    Clica("bt_CancelaCarga");
    ASSERT_EQ(respostas.Texts(), QStringList{u"Deseja cancelar a carga?"_s});
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_rom WHERE sequen IN ('         2', '         3') ORDER BY sequen"_s),
              (QStringList{u"C"_s, u"C"_s}));
}

TEST_F(CargasLogistica, TotalsFollowTheItemsAndTheDropDownOffersOpenLoadsOnly)
{
    const auto totais = [&](const QString &numero) {
        Query &q = Cargas();
        const int linha = q.RecNo();
        q.SetFiltered(false);
        EXPECT_TRUE(q.Locate(u"CODFIL;SEQUEN"_s, {u"001"_s, numero.rightJustified(10, u' ')}));
        const QString t = QString::number(Num(q, "TOTPES")) + u'/' + QString::number(Num(q, "TOTVOL")) + u'/'
                          + QString::number(Num(q, "TOTVLR"));
        q.SetRecNo(linha);
        return t;
    };
    EXPECT_EQ(totais(u"1"_s), u"12.5/0.8/100"_s);
    EXPECT_EQ(totais(u"3"_s), u"0/0/0"_s);
    EXPECT_EQ(Oferecidas(), (QStringList{u"ABC1D23-001/1"_s, u"DEF4G56-001/3"_s}));
    // three tables into load 3, then one of load 1's items taken out
    Separa(u"111"_s, 3, u"DEF4G56-001/3"_s);
    EXPECT_EQ(totais(u"3"_s), u"37.5/2.4/300"_s);
    VisaoCarga(u"1"_s);
    Item(u"102"_s);
    NoItem("CARGAS", QString());
    EXPECT_EQ(totais(u"1"_s), u"0/0/0"_s);
    // its quantity changed afterwards does not touch load 1 again
    Item(u"102"_s);
    EXPECT_EQ(Campo(Itens(), "RETIRADO_CARGA"), u"T"_s);
    NoItem("CONTEM", u"2"_s);
    EXPECT_EQ(totais(u"1"_s), u"0/0/0"_s);
    // a closed load is not offered; a new one with plate is, and not once removed
    NaCarga("FLGEST", u"F"_s);
    EXPECT_EQ(Oferecidas(), (QStringList{u"DEF4G56-001/3"_s}));
    tela->IncluiCarga(u"ABC2E34"_s);
    EXPECT_EQ(Oferecidas(), (QStringList{u"DEF4G56-001/3"_s, u"ABC2E34-001/101"_s}));
    NaCarga("PLACAS", QString());
    EXPECT_EQ(Oferecidas(), (QStringList{u"DEF4G56-001/3"_s}));
    VisaoCarga(u"3"_s);
    Clica("bt_UltimaCarga");
    SalvaTela(tela, u"frmLogisticaEntrega_cargas"_s);
}

} // namespace
