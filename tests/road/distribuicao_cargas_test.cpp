// The delivery logistics of the demo's delivery day, one story through the real screens: the
// dispatcher opens "Distribuição de Carga", where the made-to-order DAV 001-O/126 waits; she
// makes a new load with a vehicle and a driver chosen in their lookups, places the DAV's items
// on it (one of them in part), splits the other DAV's jeans and places one part, closes the load
// and saves; read again, the item separated in part has its pending rest; the load's check list
// is printed at "Impressão de Conteúdo de Cargas". After each step another station reads what
// the tables hold.
#include "dia_de_entrega.h"

#include "logistics/ljdimpcar.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljfimpcar.h"
#include "logistics/ljflogen.h"
#include "logistics/ljfmsgcon.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfckaut.h"
#include "shell/ljfabricaformularios.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The delivery items of a DAV as "item:flgest:contem:load" (empty values empty), by item and
// number.
QString SqlEntregas(const QString &numped)
{
    return u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':'"
           " || COALESCE(filrom || '/' || trim(seqrom), '') FROM tt_ivo"
           " WHERE filped = '001' AND tipped = 'O' AND numped = '%1' ORDER BY numite, sequen"_s.arg(numped);
}

} // namespace

class DistribuicaoDeCargas : public road::DiaDeEntrega {
protected:
    const QString kDav = u"00000126"_s;
    TfrmLogisticaEntrega *tela = nullptr;

    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    void Clica(const char *botao) { W<QAbstractButton>(botao)->click(); }
    Query &Itens() const { return *tela->Dados().qr_Montagem; }
    Query &Cargas() const { return *tela->Dados().qr_Cargas; }
    static QString Campo(Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }
    // A quantity as "2" or "1.5", empty when null.
    static QString Numero(Query &q, const char *campo)
    {
        const Field &f = q.FieldByName(QLatin1String(campo));
        return f.IsNull() ? QString() : QString::number(f.AsFloat());
    }
    // The items the grid lists as "DAV/item:flgest:contem:qtdsep:load", in its order.
    QStringList ItensListados()
    {
        QStringList out;
        Query &q = Itens();
        const int linha = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            out << Campo(q, "NUMPED").right(3) + u'/' + Campo(q, "NUMITE") + u':' + Campo(q, "FLGEST") + u':'
                       + Numero(q, "CONTEM") + u':' + Numero(q, "QTDSEP") + u':' + Campo(q, "CARGAS").trimmed();
        if (linha > 0)
            q.SetRecNo(linha);
        return out;
    }
    // The user's choice in a cell of the current row: what the grid hands to the screen.
    static bool Celula(DBGrid *grade, const char *campo, const QVariant &valor)
    {
        const int coluna = grade->ColumnIndex(QLatin1String(campo));
        EXPECT_GE(coluna, 0) << campo;
        const QModelIndex i = grade->model()->index(grade->CurrentLine(), coluna);
        grade->setCurrentIndex(i);
        return grade->model()->setData(i, valor, Qt::EditRole);
    }
    bool NoItem(const char *campo, const QVariant &valor) { return Celula(W<DBGrid>("gd_Montagem"), campo, valor); }
    bool NaCarga(const char *campo, const QVariant &valor) { return Celula(W<DBGrid>("gd_Cargas"), campo, valor); }
    // Goes to the DAV item in the items grid.
    void VaiAoItem(const QString &numped, int numite)
    {
        ASSERT_TRUE(Itens().Locate(u"NUMPED;NUMITE"_s, {numped, numite})) << numped.toStdString() << "/" << numite;
    }
    // The item separated into the load: state "P", the quantity, the load.
    void SeparaNaCarga(const QString &numped, int numite, const QString &quantidade, const QString &carga)
    {
        VaiAoItem(numped, numite);
        NoItem("FLGEST", u"P"_s);
        VaiAoItem(numped, numite);
        NoItem("CONTEM", quantidade);
        VaiAoItem(numped, numite);
        NoItem("CARGAS", carga);
    }

    void ExpedidoraAbreADistribuicao()
    {
        Entra(road::kExpedidor);
        tela = AbrePeloMenu<TfrmLogisticaEntrega>(u"DistribuiodeCarga1"_s, u"frmLogisticaEntrega"_s);
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(tela->ModoSemCarga());
        // the made-to-order DAV's items, 2 caps and 2 of its 3 T-shirts, wait without load: the
        // screen gave them their delivery items when it opened
        EXPECT_EQ(ItensListados(), (QStringList{u"126/1:A::2:"_s, u"126/2:A::2:"_s}));
        EXPECT_EQ(Linhas(SqlEntregas(kDav)), (QStringList{u"1:A::"_s, u"2:A::"_s}));
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        SalvaTela(tela, u"road_distribuicao"_s);
    }

    QString carga;   // the new load's label
    QString numeroCarga;
    void ExpedidoraCriaACarga()
    {
        Clica("bt_SemCarga");
        ASSERT_FALSE(tela->ModoSemCarga());
        Clica("bt_IncluiCarga");
        numeroCarga = Campo(Cargas(), "SEQUEN");
        // the vehicle ticked in the vehicles lookup
        aoAbrirDialogo = [](QDialog &d) { road::EscolheVeiculo(d, u"EXP2B34"_s); };
        EXPECT_TRUE(W<DBGrid>("gd_Cargas")->ClickEditButton(u"PLACAS"_s));
        // the driver chosen in the partners lookup by the start of his name
        aoAbrirDialogo = [](QDialog &d) { road::EscolheParceiro(d, u"CARLOS"_s); };
        EXPECT_TRUE(W<DBGrid>("gd_Cargas")->ClickEditButton(u"NOMCLI"_s));
        aoAbrirDialogo = nullptr;
        carga = Campo(Cargas(), "CARGAS").trimmed();
        EXPECT_EQ(carga, u"EXP2B34-001/"_s + numeroCarga.trimmed());
        EXPECT_EQ(Campo(Cargas(), "FILMOT") + Campo(Cargas(), "CODMOT") + u' ' + Campo(Cargas(), "NOMCLI"),
                  u"001   205 CARLOS MOTORISTA"_s);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        // nothing is written before the save
        EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_rom WHERE placas = 'EXP2B34'"_s).toInt(), 0);
        Clica("bt_SemCarga");
    }

    // One cap of two onto the load (the other stays to deliver), both T-shirts onto it and
    // their item split in two parts.
    void ExpedidoraSeparaOsItens()
    {
        SeparaNaCarga(kDav, 1, u"1"_s, carga);
        SeparaNaCarga(kDav, 2, u"2"_s, carga);
        VaiAoItem(kDav, 2);
        aoAbrirDialogo = [](QDialog &d) {
            auto *partes = d.findChild<QLineEdit *>(u"edValor"_s);
            ASSERT_NE(partes, nullptr) << d.objectName().toStdString();
            partes->setText(u"2"_s);
            d.accept();
        };
        Clica("bt_Dividir");
        aoAbrirDialogo = nullptr;
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(ItensListados(), (QStringList{u"126/1:P:1:2:"_s + carga, u"126/2:P:1:1:"_s + carga,
                                                u"126/2:P:1:1:"_s + carga}));
        EXPECT_EQ(Linhas(SqlEntregas(kDav)), (QStringList{u"1:A::"_s, u"2:A::"_s}));
    }

    // The load closed, OK: the two questions answered Yes; one transaction writes the load,
    // the delivery items and the DAV item divided for the cap left.
    void ExpedidoraFechaACargaEGrava()
    {
        Clica("bt_SemCarga");
        ASSERT_TRUE(Cargas().Locate(u"CODFIL;SEQUEN"_s, {u"001"_s, numeroCarga}));
        NaCarga("FLGEST", u"F"_s);
        respostas.Clear();
        Clica("bt_OK");
        EXPECT_EQ(respostas.Texts(),
                  (QStringList{u"As cargas abaixo serão fechadas: \r\n- 001/"_s + numeroCarga.trimmed()
                                   + u"\r\nDeseja prosseguir?"_s,
                               u"Os seguintes itens foram separados parcialmente e serão criadas novas separações para"
                               u" a diferença: \r\n- Orçamento 001-O/126-1\r\nDeseja prosseguir?"_s}));
        const QString chave = u"001/"_s + numeroCarga.trimmed();
        EXPECT_EQ(Valor(u"SELECT flgest || '|' || placas || '|' || filmot || trim(codmot) || tipmot FROM tt_rom"
                        " WHERE codfil = '001' AND sequen = '%1'"_s.arg(numeroCarga))
                      .toString(),
                  u"F|EXP2B34|001205O"_s);
        // the cap's item keeps what goes now; a new DAV item holds the other, to deliver later
        EXPECT_EQ(Linhas(SqlEntregas(kDav)),
                  (QStringList{u"1:P:1:"_s + chave, u"2:P:1:"_s + chave, u"2:P:1:"_s + chave, u"3:A::"_s}));
        EXPECT_EQ(Linhas(u"SELECT numite || ':' || to_char(qtdite, 'FM9990.####') || ':' || flgest FROM tt_ior"
                         " WHERE codfil = '001' AND tipped = 'O' AND numped = '00000126' ORDER BY numite"_s),
                  (QStringList{u"1:1:A"_s, u"2:3:A"_s, u"3:1:A"_s}));
        EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    }

    // Read again, only the new pending row waits without load.
    void ExpedidoraAtualiza()
    {
        Clica("bt_Atualizar");
        EXPECT_EQ(ItensListados(), QStringList{u"126/3:A::1:"_s});
    }

    // The closed load's check list at "Impressão de Conteúdo de Cargas", by its plate.
    void ExpedidoraImprimeAConferenciaDaCarga()
    {
        respostas.Clear();
        auto *impcar = AbrePeloMenu<TfrmIMPCAR>(u"ContedodeCarga1"_s, u"frmIMPCAR"_s);
        ASSERT_NE(impcar, nullptr);
        auto *tipo = impcar->findChild<QComboBox *>(u"cb_tiprel"_s);
        tipo->setCurrentIndex(tipo->findData(u"S"_s));
        impcar->findChild<QCheckBox *>(u"ck_Placa"_s)->click();
        auto *placa = impcar->findChild<QLineEdit *>(u"ed_Placa"_s);
        placa->setFocus();
        QTest::keyClicks(placa, u"EXP2B34"_s);
        Q_EMIT placa->editingFinished();
        QTest::keyClick(impcar->findChild<QWidget *>(u"pc_Filtros"_s), Qt::Key_F4);
        ASSERT_FALSE(impcar->ModoPesquisa()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_EQ(impcar->Dados().qr_carga->RecordCount(), 1);
        impcar->findChild<QToolButton *>(u"bt_MarcaTodos"_s)->click();
        QTest::keyClick(impcar->findChild<QWidget *>(u"pc_Filtros"_s), Qt::Key_F8);
        // the picked cap and the two parts of the T-shirts, their weights and values
        const QString texto = UltimaImpressao(u"road_conferencia_carga"_s);
        for (const QString &t : {u"Conferência de Carga"_s, u"Placa: EXP2B34"_s, u"CARLOS MOTORISTA"_s,
                                 u"Ped - 001/126"_s, u"LUCIANA"_s, u"BONÉ ABA CURVA"_s, u"CAMISETA BÁSICA"_s,
                                 u"0,55"_s, u"139,70"_s, u"ENTREGAR 2 DAS 3 CAMISETAS AGORA"_s})
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        EXPECT_EQ(texto.count(u"CAMISETA BÁSICA"_s), 2) << texto.toStdString();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        Fecha(u"frmIMPCAR"_s);
    }
};

TEST_F(DistribuicaoDeCargas, TheMadeToOrderDavGoesOnANewLoadThatIsClosedAndItsCheckListPrinted)
{
    ExpedidoraAbreADistribuicao();
    ASSERT_FALSE(HasFatalFailure());
    ExpedidoraCriaACarga();
    ASSERT_FALSE(HasFatalFailure());
    ExpedidoraSeparaOsItens();
    ASSERT_FALSE(HasFatalFailure());
    ExpedidoraFechaACargaEGrava();
    ASSERT_FALSE(HasFatalFailure());
    ExpedidoraAtualiza();
    ExpedidoraImprimeAConferenciaDaCarga();
}

// Two dispatchers place the same cap item of DAV 126 at once, each on another open load of the
// day: the first save wins, the second writes nothing and names the item, and read again the
// second screen shows it where the first placed it. (A suite of its own: a fresh demo store.)
class DoisExpedidores : public DistribuicaoDeCargas {};

TEST_F(DoisExpedidores, PlacingOneItemAtOnceNeverPlacesItTwice)
{
    ExpedidoraAbreADistribuicao();
    ASSERT_FALSE(HasFatalFailure());
    TfrmLogisticaEntrega *primeira = tela;
    // the second station's window, on a session of its own
    std::unique_ptr<QWidget> segundaJanela(CriaFormulario(u"frmLogisticaEntrega"_s));
    auto *segunda = qobject_cast<TfrmLogisticaEntrega *>(segundaJanela.get());
    ASSERT_NE(segunda, nullptr);
    segunda->resize(1240, 760);
    segunda->show();
    ASSERT_NE(primeira->Dados().db_LogEnt().BackendPid(), segunda->Dados().db_LogEnt().BackendPid());

    SeparaNaCarga(kDav, 1, u"2"_s, u"RPD4521-001/1"_s);
    tela = segunda;
    SeparaNaCarga(kDav, 1, u"2"_s, u"RPD7830-001/2"_s);
    tela = primeira;
    // two caps are below the card plan's least value: the dispatcher goes on, and without
    // permission 213 the supervisor authorises it with name and password
    respostas.Clear();
    dialogos.clear();
    const auto autorizaForaDoPlano = [](QDialog &d) {
        if (auto *confirmacao = qobject_cast<TfrmMensagemConfirmacao *>(&d)) {
            confirmacao->findChild<QPushButton *>(u"btn_Sim"_s)->click();
        } else if (auto *autoriza = qobject_cast<TfrmAutoriza *>(&d)) {
            autoriza->findChild<QLineEdit *>(u"edNome"_s)->setText(road::kSupervisor.apelido);
            autoriza->findChild<QLineEdit *>(u"edSenha"_s)->setText(road::kSupervisor.senha);
            autoriza->btnOkClick();
        }
    };
    aoAbrirDialogo = autorizaForaDoPlano;
    Clica("bt_OK");
    aoAbrirDialogo = nullptr;
    EXPECT_EQ(dialogos, (QStringList{u"frmMensagemConfirmacao"_s, u"frmAutoriza"_s}));
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Linhas(SqlEntregas(kDav)), (QStringList{u"1:P:2:001/1"_s, u"2:A::"_s}));

    // the second station asks the same, then finds the item changed
    tela = segunda;
    aoAbrirDialogo = autorizaForaDoPlano;
    Clica("bt_OK");
    aoAbrirDialogo = nullptr;
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"O item Orçamento 001-O/126-1 foi alterado em outra estação depois que a tela foi carregada."
                          u"\r\nNada foi gravado. Lidos novamente do banco de dados: item Orçamento 001-O/126-1. As"
                          u" demais alterações continuam na tela."_s});
    EXPECT_EQ(Linhas(SqlEntregas(kDav)), (QStringList{u"1:P:2:001/1"_s, u"2:A::"_s}));
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '00000126'"_s).toInt(),
              2);
    EXPECT_FALSE(segunda->Dados().db_LogEnt().InTransaction());
    // the second station sees the cap on the first one's load, with nothing left to save
    EXPECT_FALSE(W<QWidget>("bt_OK")->isEnabled());
    Clica("bt_SemCarga");
    ASSERT_TRUE(Cargas().Locate(u"CODFIL;SEQUEN"_s, {u"001"_s, u"         1"_s}));
    VaiAoItem(kDav, 1);
    EXPECT_EQ(Campo(Itens(), "CARGAS").trimmed(), u"RPD4521-001/1"_s);
    tela = primeira;
}
