// The save of the load distribution against the real server: the checks and confirmations
// in their order, the partial separations of DAV items and sale notes, loads before items,
// one transaction that a failure undoes whole, two stations saving the same items, orders
// committed or undone with the save, and the question on closing.
#include "tela_logistica.h"

#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "logistics/ljfmsgcon.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include "support/screenshot.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace logistica;

namespace {

class GravacaoLogistica : public TelaLogistica {};

const QString kCarga1 = u"ABC1D23-001/1"_s;
const QString kCarga3 = u"DEF4G56-001/3"_s;

TEST_F(GravacaoLogistica, EachCheckStopsWithItsMessageBeforeAnythingIsWritten)
{
    const QStringList antes = Tabelas();
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"a load without plate", [&] {
             VisaoCarga(u"1"_s);
             NaCarga("PLACAS", QString());
         },
         u"Faltou informar a placa para a carga 001/1!"_s},
        {"a new load without driver", [&] {
             VisaoCarga(u"1"_s);
             tela->IncluiCarga(u"ABC2E34"_s);
         },
         u"Faltou informar o motorista para a carga 001/%1!"_s},
        {"picked without quantity", [&] {
             Item(u"111"_s);
             NoItem("FLGEST", u"P"_s);
             Item(u"111"_s);
             NoItem("CONTEM", u"0"_s);
         },
         u"Informe quantidade separada para o item NF 1/001-123-1 sem carga definida!"_s},
        {"more picked than to pick", [&] { Separa(u"111"_s, 4, kCarga1); },
         u"Quantidade separada não pode ser maior que quantidade a separar. Verifique o item NF 1/001-123-1 da "
         u"carga ABC1D23-001/1!"_s},
    };
    for (const Caso &c : casos) {
        respostas.Clear();
        c.prepara();
        QString esperada = c.mensagem;
        if (esperada.contains(u"%1"_s))
            esperada = esperada.arg(Campo(Cargas(), "SEQUEN").trimmed());
        Clica("bt_OK");
        EXPECT_EQ(respostas.Texts(), QStringList{esperada}) << c.nota;
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s) << c.nota;
        EXPECT_EQ(Tabelas(), antes) << c.nota;
        // the changes stay for the user to correct
        EXPECT_TRUE(Itens().UpdatesPending() || Cargas().UpdatesPending()) << c.nota;
        EXPECT_TRUE(W<QWidget>("bt_OK")->isEnabled()) << c.nota;
        respostas.Queue(6);
        Clica("bt_Desfaz");
    }
}

TEST_F(GravacaoLogistica, ClosingTwoLoadsAsksOnceAndNoWritesNothing)
{
    // the sale note's item into load 3, which then has a document and may be closed
    Separa(u"111"_s, 3, kCarga3);
    VisaoCarga(u"3"_s);
    NaCarga("FLGEST", u"F"_s);
    VisaoCarga(u"1"_s);
    NaCarga("FLGEST", u"F"_s);
    const QStringList antes = Tabelas();
    respostas.Clear();
    respostas.Queue(7);
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"As cargas abaixo serão fechadas: \r\n- 001/1\r\n- 001/3\r\nDeseja prosseguir?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Confirmar Fechamento de Carga"_s);
    EXPECT_EQ(Tabelas(), antes);
    EXPECT_TRUE(Cargas().UpdatesPending());

    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(Linhas(u"SELECT sequen, flgest FROM tt_rom WHERE sequen IN ('         1', '         3') ORDER BY 1"_s),
              (QStringList{u"1|F"_s, u"3|F"_s}));
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, filrom, seqrom FROM tt_ivo WHERE sequen = '       111'"_s),
              QStringList{u"P|3.0000|001|3"_s});
    // read again, on the items without load, nothing pending
    EXPECT_TRUE(tela->ModoSemCarga());
    EXPECT_FALSE(Itens().UpdatesPending());
    EXPECT_FALSE(W<QWidget>("bt_OK")->isEnabled());
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
}

TEST_F(GravacaoLogistica, PartialSeparationsDivideTheDavItemsAndAddASaleNotesRemainder)
{
    // two items of DAV 1 with amounts and the fiscal data copied into a division, and the
    // sale note's item of 3 tables
    suite->Exec(uR"SQL(
UPDATE tt_ior SET qtdite = 10, vlrcus = 100, vlrpgt = 55.50, basstc = 10, ordite = 4, entreg = TIMESTAMP '2024-06-01 00:00:00',
       fillot = '001', seqlot = '        77', filend = '001', numend = 1, filori = '001', tipori = 'O', numori = '00000009', iteori = 3
 WHERE codfil = '001' AND numped = '00000001' AND numite = 1;
UPDATE tt_ior SET qtdite = 3, vlrcus = 100, basstc = 10, ordite = 9 WHERE codfil = '001' AND numped = '00000001' AND numite = 9;
)SQL"_s);
    Clica("bt_Atualizar");
    Separa(u"101"_s, 7, kCarga1);
    Separa(u"110"_s, 2, kCarga1);
    Separa(u"111"_s, 2, QString());
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Os seguintes itens foram separados parcialmente e serão criadas novas separações para a "
                          u"diferença: \r\n- NF 1/001-123-1\r\n- Orçamento 001-O/1-1\r\n- Orçamento 001-O/1-9\r\n"
                          u"Deseja prosseguir?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Confirmar Separação Parcial"_s);

    // each divided item keeps what was picked, and each amount is shared without creating value:
    // the new items are numbered one after the other
    EXPECT_EQ(Linhas(u"SELECT numite, ordite, qtdite, vlrcus, vlrpgt, basstc, qtdent, qtdpre, flgivo, flgest, tipent,"
                     u" to_char(entreg, 'DD/MM/YYYY'), fillot, seqlot, filend, numend, numori, iteori"
                     u" FROM tt_ior WHERE codfil = '001' AND numped = '00000001' AND numite IN (1, 9, 10, 11) ORDER BY 1"_s),
              (QStringList{
                  u"1|4|7.0000|70.00|38.85|7.0000|0.0000||P|A|1|01/06/2024|001|77|001|1|00000009|3"_s,
                  u"9|9|2.0000|66.67||6.6667|0.0000||P|A|1|||||||"_s,
                  u"10|10|3.0000|30.00|16.65|3.0000|0.0000|0.0000|P|A|1|01/06/2024|001|77|001|1|00000009|3"_s,
                  u"11|11|1.0000|33.33||3.3333|0.0000|0.0000|P|A|1|||||||"_s,
              }));
    // the sale note's item: what was picked, and a new open item for the rest
    EXPECT_EQ(Linhas(u"SELECT flgest, contem, COALESCE(filrom, '-'), qtdfal, signat FROM tt_ivo"
                     u" WHERE filive = '001' AND seqive = '        11' AND numive = 1 ORDER BY sequen"_s),
              (QStringList{u"P|2.0000|-|0.0000|0"_s, u"A||-|0.0000|0"_s}));
    // no document item holds more in its delivery items than its quantity
    EXPECT_EQ(Linhas(u"SELECT count(*) FROM tt_ior i WHERE i.qtdite < (SELECT COALESCE(sum(CASE WHEN v.flgest IN ('P','E')"
                     u" THEN v.contem WHEN v.flgest = 'F' THEN v.qtdfal ELSE 0 END), 0) FROM tt_ivo v"
                     u" WHERE v.filped = i.codfil AND v.tipped = i.tipped AND v.numped = i.numped AND v.numite = i.numite)"_s),
              QStringList{u"0"_s});
    // read again: the separation procedure gave the new DAV items their delivery items
    EXPECT_EQ(Linhas(u"SELECT numite, flgest, COALESCE(contem, 0) FROM tt_ivo WHERE filped = '001' AND numped = '00000001'"
                     u" AND numite IN (10, 11) ORDER BY 1"_s),
              (QStringList{u"10|A|0"_s, u"11|A|0"_s}));
    ASSERT_TRUE(Itens().Locate(u"NUMITE;NUMPED"_s, {10, u"00000001"_s}));
    EXPECT_EQ(Num(Itens(), "QTDSEP"), 3);
}

TEST_F(GravacaoLogistica, ASplitPartIsSeparatedInPartOnlyAfterTheSplitIsSaved)
{
    suite->Exec(u"UPDATE tt_ior SET qtdite = 10 WHERE codfil = '001' AND numped = '00000001' AND numite = 1"_s);
    Clica("bt_Atualizar");
    Separa(u"101"_s, 10, QString());
    Item(u"101"_s);
    SetModalRunner([](QDialog &d) {
        d.findChild<QLineEdit *>(u"edValor"_s)->setText(u"2"_s);
        return int(QDialog::Accepted);
    });
    Clica("bt_Dividir");
    SetModalRunner(nullptr);
    // the part appended: less picked than to pick
    Itens().Last();
    ASSERT_EQ(Campo(Itens(), "DIVISIVEL"), u"F"_s) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Num(Itens(), "CONTEM"), 5);
    NoItem("CONTEM", u"3"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Não é possível separar parcialmente item que foi divido e ainda não foi gravado.\r\n"
                          u"Item Orçamento 001-O/1-1 sem carga definida!"_s});
    VisaoSemCarga();
    Itens().Last();
    NoItem("CONTEM", u"5"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(Linhas(u"SELECT flgest, contem FROM tt_ivo WHERE filped = '001' AND numped = '00000001' AND numite = 1"
                     u" ORDER BY sequen"_s),
              (QStringList{u"P|5.0000"_s, u"P|5.0000"_s}));

    // saved, the part can be separated in part: its DAV item is divided
    ASSERT_TRUE(Itens().Locate(u"NUMITE;NUMPED;CONTEM"_s, {1, u"00000001"_s, 5}));
    EXPECT_EQ(Campo(Itens(), "DIVISIVEL"), u"T"_s);
    NoItem("CONTEM", u"3"_s);
    respostas.Queue(6);
    Clica("bt_OK");
    EXPECT_EQ(Linhas(u"SELECT numite, qtdite FROM tt_ior WHERE codfil = '001' AND numped = '00000001'"
                     u" AND numite IN (1, 10) ORDER BY 1"_s),
              (QStringList{u"1|8.0000"_s, u"10|2.0000"_s}));
}

} // namespace
