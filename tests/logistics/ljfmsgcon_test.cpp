// The out-of-plan confirmation: the rows handed in MsgStrings, cut to their fields, the
// answer of each button, and a table emptied at every closing.
#include "logistica_teste.h"

#include "logistics/ljfmsgcon.h"
#include "logistics/ljumsgstr.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Joins the fields of each row by position with '|', so the expected strings depend on the field
// order as well as the values. The walk leaves the table at its end.
QStringList Linhas(Query &t)
{
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList c;
        for (int i = 0; i < t.FieldCount(); ++i)
            c << t.Fields(i).AsString();
        out << c.join(u'|');
    }
    return out;
}

TEST(MensagemConfirmacao, ShowsTheRowsOfEachCallAndAnswersSixOrSeven)
{
    // One dialog serves both cases, so rows left over from the first call would show up in the
    // second.
    TfrmMensagemConfirmacao dialogo;
    EXPECT_EQ(frmMensagemConfirmacao, &dialogo);
    EXPECT_EQ(dialogo.windowTitle(), u"Confirmar Separações Fora do Plano"_s);
    QStringList campos, vistas;
    QString botao;
    // Stands in for the modal loop. Names and rows are copied before the click, because closing
    // the dialog empties the table and drops its fields.
    SetModalRunner([&](QDialog &d) {
        Query &t = *dialogo.vt_MsgCargas();
        campos = t.FieldNames();
        vistas = Linhas(t);
        d.findChild<QPushButton *>(botao)->click();
        return d.result();
    });
    struct Caso {
        const char *nota;
        QList<QStringList> linhas;
        const char *botao;
        int resposta;
        QStringList vistas;
    };
    // Longer than the client field: 70 characters go in and 64 come out.
    const QString longo = QString(70, u'X');
    // The other cuts in the second row: the load keeps 13 characters, seller and plan 10 each, and
    // the net value 12, so "123.456.789,0000" ends at its comma.
    const Caso casos[] = {
        {"two rows in the order given, texts cut to their field",
         {{u"001/1"_s, u"MARIA SILVA"_s, u"RUA A 10"_s, u"VENDEDOR1"_s, u"Não informada"_s, u"AVISTA"_s,
           u"de 0,00 até 100,00"_s, u"385,7143"_s},
          {u"001/12345678901"_s, longo, u"AV B"_s, u"VENDEDOR_LONGO"_s, u"1"_s, u"PLANO_LONGO"_s, u"de 1,00 até 2,00"_s,
           u"123.456.789,0000"_s}},
         "btn_Sim", 6,
         {u"001/1|MARIA SILVA|RUA A 10|VENDEDOR1|Não informada|AVISTA|de 0,00 até 100,00|385,7143"_s,
          u"001/123456789|"_s + QString(64, u'X') + u"|AV B|VENDEDOR_L|1|PLANO_LONG|de 1,00 até 2,00|123.456.789,"_s}},
        {"a second call shows only its own rows", {{u"001/2"_s, u"JOAO"_s, u""_s, u"V"_s, u"2"_s, u"P"_s, u"L"_s, u"1"_s}},
         "Btn_Nao", 7, {u"001/2|JOAO||V|2|P|L|1"_s}},
    };
    for (const Caso &c : casos) {
        // The dialog takes its rows from this global, so it must be filled before the call.
        MsgStrings = new TMsgStrings;
        for (const QStringList &l : c.linhas)
            MsgStrings->Adiciona(l.at(0), l.at(1), l.at(2), l.at(3), l.at(4), l.at(5), l.at(6), l.at(7));
        // The runner holds this variable by reference and reads it during the call below.
        botao = QString::fromLatin1(c.botao);
        dialogo.ExibeCargasForaDoPlano();
        EXPECT_EQ(dialogo.ModalResult(), c.resposta) << c.nota;
        EXPECT_EQ(vistas, c.vistas) << c.nota;
        EXPECT_EQ(campos, (QStringList{u"Carga"_s, u"Cliente"_s, u"Endereço"_s, u"Vendedor"_s, u"Série"_s, u"Plano"_s,
                                       u"Limite"_s, u"Valor Líquido"_s}))
            << c.nota;
        // closed: no rows and no fields left for the next showing
        EXPECT_EQ(dialogo.vt_MsgCargas()->FieldCount(), 0) << c.nota;
        // The list is still the test's to free after the dialog closes; each case builds a new
        // one.
        delete MsgStrings;
        MsgStrings = nullptr;
    }
    // The runner refers to locals of this test, so it must not outlive them.
    SetModalRunner(nullptr);
}

} // namespace
