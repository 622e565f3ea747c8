// The product's tax page as the clerk works it: the state rows every branch state gets (two for
// a state whose branches work in both regimes), the city rows of a service, the supplier rows
// with their origin states and the producer copy, and the NCM tax model loaded into another
// product or copied to every product of its code, seen from a second station.
#include "tela_produto.h"

#include "foundation/ljfmsger.h"
#include "platform/data/unitofwork.h"
#include "platform/widgets/dbgrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <functional>

namespace produto {
namespace {

// Branches in SP (the demo's, in São Paulo) and in MG, where one branch works in the special
// regime, in Uberlândia; a producer with addresses in SP (its main one) and MG; a product of the
// T-shirts' NCM shaped as the demo keeps them (no class 2, a producer) with a stored RJ row
// whose poverty-fund share is its own; the demo's T-shirt, the NCM's model, with its state and
// city rows and a federal text holding an apostrophe.
const QString kFixture = uR"(
INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, ufloja, ie_fil, regtri, coddep, regesp) VALUES
  ('901', 'LOJA UBERLANDIA', '12.345.678/0901-00', 'T', 'MG', '0010001', 'N', '001', 0),
  ('902', 'LOJA UBERLANDIA ATACADO', '12.345.678/0902-00', 'T', 'MG', '0010002', 'N', '001', 1);
INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (990002, 'UBERLÂNDIA', 'MG', '3170206');
UPDATE td_fil SET codcid = 990002 WHERE codfil IN ('901', '902');
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, signat, pp_flg) VALUES
  ('001', '   991', 'MALHARIA MINEIRA LTDA', 'MINEIRA', 2, 'F');
INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   991', 'F');
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, nomcid, sigest) VALUES
  ('001', '   991', '001', 1, 'RUA DO BRÁS, 100', 'SÃO PAULO', 'SP'),
  ('001', '   991', '001', 2, 'AV. JOÃO NAVES, 5', 'UBERLÂNDIA', 'MG');
UPDATE tt_cli SET filend = '001', numend = 1 WHERE filcli = '001' AND codcli = '   991';
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, filmar, codmar, tipmar, itemar, unidad, unifor, valcon, codncm,
                    oripro, valest, numite, datcad, venpis, vlrpis, obsmpb) VALUES
  ('001', '  901', 'CAMISETA GOLA V', 'MALHA PENTEADA', 'CAMISETA GOLA V', 'CGV901', 1, '0', 1,
   1, '001', '   991', 'M', 1, 'UN', 'UN', 1, '61091000', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '20 days', 1.65, 0.10, NULL);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred, mvaven, perfcp) VALUES
  ('001', '  901', 'RJ', 0, 0, '0', 'D', 'C', 30, 1.5),
  ('001', '  901', 'SP', 0, 0, '0', 'D', 'C', 10, 2.0);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred, mvaven, perfcp, codcfp) VALUES
  ('001', '    1', 'SP', 0, 0, '3', 'R', 'J', 40, 9.0, NULL),
  ('001', '    1', 'MG', 1, 0, '2', 'D', 'C', 35, 9.0, NULL);
INSERT INTO tt_imu (filmat, codmat, codcid, resiss, sittri, desrps) VALUES
  ('001', '    1', 990002, NULL, 'R', 'SERVIÇO DE ESTAMPA');
INSERT INTO td_ire (codtab, icmsre, redcon, aplcon) VALUES (91, '33,33', '0', 'T'), (92, '61,11', '41,67', 'D');
UPDATE tt_pro SET obsmpb = 'CAMISETA D''ÁGUA', venpis = NULL, vlrpis = 0.25, sitpis = '02'
 WHERE filmat = '001' AND codmat = '    1';
)"_s;

class ImpostosTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_impostos"_s);
        suite->Exec(kFixture);
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        estacao = std::make_unique<Connection>(u"estacao_impostos"_s);
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        SetModalRunner([this](QDialog &d) {
            if (auto *f = qobject_cast<TfrmMsgDBError *>(&d)) {
                errosBanco << f->TextoExibido();
                return int(QDialog::Accepted);
            }
            if (janela)
                return janela(d);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        estacao.reset();
        TelaProduto::TearDown();
    }
    void AbreImpostos(const QString &codigo)
    {
        tela = new TelaGravando;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        tela->FormCreate();
        tela->FormShow();
        tela->chamadas.clear();
        Carrega(codigo);
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsImpostos"));
    }
    Query &IUF() const { return *dm->qrIUF; }
    Query &IMU() const { return *dm->qrIMU; }
    Query &IFO() const { return *dm->qrIFO; }
    QString C(Query &q, const char *campo) const { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
    // The rows of a cached list, one text per row, the fields joined by "|".
    static QStringList Linhas(Query &q, const QStringList &campos)
    {
        QStringList r;
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (const QString &c : campos)
                valores << q.FieldByName(c).AsString();
            r << valores.join(u'|');
        }
        if (atual > 0)
            q.SetRecNo(atual);
        return r;
    }
    QString B(const QString &sql) { return Valor(*estacao, sql); }
    // Whether the user can change the cell.
    static bool Editavel(DBGrid *g, int linha, const QString &campo)
    {
        return g->model()->flags(g->model()->index(linha, g->ColumnIndex(campo))) & Qt::ItemIsEditable;
    }

    // Puts the grid's cursor on the cell, as a click does.
    QModelIndex Celula(DBGrid *g, const QString &campo)
    {
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        return i;
    }
    // Types into a text cell and presses Enter.
    void Digita(DBGrid *g, const QString &campo, const QString &texto) { DigitaNaCelula(g, campo, texto); }
    // Drops a combo cell down, picks the item of that value and presses Enter; the items the
    // drop-down offered are returned.
    QStringList Escolhe(DBGrid *g, const QString &campo, const QVariant &valor)
    {
        const QModelIndex i = Celula(g, campo);
        g->edit(i);
        auto *c = g->findChild<QComboBox *>();
        EXPECT_NE(c, nullptr) << qPrintable(campo) << " " << i.row() << "," << i.column() << " of "
                              << g->model()->rowCount() << " rows";
        if (!c)
            return {};
        QStringList oferecidos;
        for (int k = 0; k < c->count(); ++k)
            oferecidos << c->itemData(k).toString();
        c->setCurrentIndex(c->findData(valor));
        QTest::keyClick(c, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return oferecidos;
    }

    std::unique_ptr<Connection> estacao;
    QStringList errosBanco;
    std::function<int(QDialog &)> janela;
};

const QStringList kChaveIUF{u"ESTADO"_s, u"REGESP"_s, u"NOMEST"_s, u"CALSUB"_s, u"FLGRED"_s};

TEST_F(ImpostosTest, ALoadCachesARowPerBranchStateAndRegimeAndPerBranchCityWritingNothing)
{
    AbreImpostos(u"901"_s);
    ASSERT_TRUE(tela->Edicao());
    EXPECT_TRUE(tela->naCarga.contains(u"CarregaModeloNCM"_s));
    // the stored SP and RJ rows kept; MG made for both regimes
    EXPECT_EQ(Linhas(IUF(), kChaveIUF),
              (QStringList{u"RJ|0|RJ|D|C"_s, u"SP|0|SP|D|C"_s, u"MG|0|MG|D|C"_s, u"MG|1|MG (Especial)|D|C"_s}));
    EXPECT_EQ(tela->EstadosFiliais(), (QStringList{u"MG"_s, u"SP"_s}));
    // one row per city, three branches in two cities, in the default state, read-only for a material
    EXPECT_EQ(Linhas(IMU(), {u"CODCID"_s, u"CIDADE"_s, u"SITTRI"_s, u"RESISS"_s}),
              (QStringList{u"3550308|SÃO PAULO/SP|N|"_s, u"990002|UBERLÂNDIA/MG|N|"_s}));
    DBGrid *imu = W<DBGrid>("gd_Imu");
    EXPECT_FALSE(Editavel(imu, 0, u"SITTRI"_s));
    // the branch states' key and interstate reduction are grey and closed, another state's open
    DBGrid *iuf = W<DBGrid>("gdIUF");
    for (int linha = 0; linha < 4; ++linha) {
        const bool filial = linha > 0;
        for (const QString &campo : {u"ESTADO"_s, u"REDINT"_s})
            EXPECT_EQ(Editavel(iuf, linha, campo), !filial) << linha << qPrintable(campo);
    }
    EXPECT_FALSE(Editavel(iuf, 0, u"ESPECIAL"_s));
    EXPECT_EQ(iuf->CellColors(1, iuf->ColumnIndex(u"ESTADO"_s), false).background,
              iuf->CellColors(1, iuf->ColumnIndex(u"ESPECIAL"_s), false).background);
    EXPECT_NE(iuf->CellColors(0, iuf->ColumnIndex(u"ESTADO"_s), false).background,
              iuf->CellColors(1, iuf->ColumnIndex(u"ESTADO"_s), false).background);
    EXPECT_EQ(B(u"SELECT COUNT(*) FROM tt_iuf WHERE codmat = '  901'"_s), u"2"_s);
    EXPECT_EQ(B(u"SELECT COUNT(*) FROM tt_imu WHERE codmat = '  901'"_s), u"0"_s);
    SalvaTela(tela, u"produto_impostos"_s);
}

TEST_F(ImpostosTest, StateRowsRefuseBranchStatesAndReplicateToAllOrMarked)
{
    AbreImpostos(u"901"_s);
    DBGrid *iuf = W<DBGrid>("gdIUF");
    // "Exclui" on a branch state
    IUF().Locate(u"ESTADO"_s, u"SP"_s);
    Clica("bt_ExcluiIUF");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é possível excluir esse registro."_s});
    EXPECT_EQ(IUF().RecordCount(), 4);
    // a stored non-branch row set to a branch state returns to its stored state, silently
    IUF().Locate(u"ESTADO"_s, u"RJ"_s);
    Escolhe(iuf, u"ESTADO"_s, u"SP"_s);
    EXPECT_EQ(C(IUF(), "ESTADO"), u"RJ"_s);
    // a new row keeps the data module's substitution rule; a branch state leaves it empty
    Clica("bt_IncluiIUF");
    EXPECT_EQ(C(IUF(), "CALSUB"), u"R"_s);
    Escolhe(iuf, u"ESTADO"_s, u"MG"_s);
    EXPECT_EQ(C(IUF(), "ESTADO"), QString());
    Escolhe(iuf, u"ESTADO"_s, u"BA"_s);
    EXPECT_EQ(C(IUF(), "ESTADO"), u"BA"_s);
    EXPECT_EQ(respostas.Texts().size(), 1);
    // the withholding rule warns and stays
    Escolhe(iuf, u"CALSUB"_s, u"R"_s);
    EXPECT_EQ(respostas.Texts().last(),
              u"Retém - Produto Substituto é somente para produtos importados ou de fabricação própria"_s);
    EXPECT_EQ(C(IUF(), "CALSUB"), u"R"_s);
    // the internal reduction chosen from its table keeps the table row; emptied, both go
    Escolhe(iuf, u"ICMSRE"_s, 92);
    EXPECT_EQ(C(IUF(), "ICMSRE") + u'/' + C(IUF(), "REDALI"), u"61,11/92"_s);
    Escolhe(iuf, u"ICMSRE"_s, QVariant());
    EXPECT_EQ(C(IUF(), "ICMSRE") + u'/' + C(IUF(), "REDALI"), u"/"_s);
    // the reduction rule re-titles the lookup, differently on the change and on the row
    Escolhe(iuf, u"FLGRED"_s, u"J"_s);
    EXPECT_EQ(tela->TitulosReducao(),
              (QStringList{u"% Redução Pessoa Jurídica"_s, u"% Redução Pessoa Física"_s, u"Aplica Pessoa Física"_s}));
    IUF().First();
    tela->gdIUFRowChanged();
    IUF().Locate(u"ESTADO"_s, u"BA"_s);
    tela->gdIUFRowChanged();
    EXPECT_EQ(tela->TitulosReducao(),
              (QStringList{u"Pessoa Jurídica"_s, u"Pessoa Física"_s, u"Aplica Pessoa Física"_s}));

    // replicate: disabled on the state column; the internal MVA's captions; marked, then all
    auto *replicar = W<QToolButton>("bt_Replicar");
    Celula(iuf, u"ESTADO"_s);
    EXPECT_FALSE(replicar->isEnabled());
    IUF().Locate(u"ESTADO"_s, u"RJ"_s);
    Digita(iuf, u"MVAVEN"_s, u"55"_s);
    EXPECT_TRUE(replicar->isEnabled());
    auto *todos = tela->findChild<QAction *>(u"mi_ReplicarParaTodos"_s);
    EXPECT_EQ(todos->text(), u"Replicar 'MVA Interno (*)' para todos"_s);
    const QStringList mva{u"MVAVEN"_s};
    const QStringList antes = Linhas(IUF(), mva);
    replicar->click();   // no row marked
    EXPECT_EQ(Linhas(IUF(), mva), antes);
    IUF().Locate(u"ESTADO;REGESP"_s, {u"MG"_s, 1});
    W<DBGrid>("gdIUF")->ToggleCheck(u"VIRTUAL"_s);
    IUF().Locate(u"ESTADO"_s, u"RJ"_s);
    Celula(iuf, u"MVAVEN"_s);
    replicar->click();
    EXPECT_EQ(Linhas(IUF(), {u"ESTADO"_s, u"MVAVEN"_s}),
              (QStringList{u"RJ|55"_s, u"SP|10.0000"_s, u"MG|"_s, u"MG|55"_s, u"BA|"_s}));
    todos->trigger();
    EXPECT_EQ(Linhas(IUF(), mva), QStringList(5, u"55"_s));
    EXPECT_EQ(B(u"SELECT string_agg(estado || mvaven, ',' ORDER BY estado) FROM tt_iuf WHERE codmat = '  901'"_s),
              u"RJ30.0000,SP10.0000"_s);
}

TEST_F(ImpostosTest, CityRowsOpenForAServiceAndReturnToTheDefaultOnAMaterial)
{
    AbreImpostos(u"901"_s);
    DBGrid *imu = W<DBGrid>("gd_Imu");
    dm->Produto->FieldByName(u"TIPPRO"_s).SetAsString(u"1"_s);
    tela->AjustaImpostosMunicipais();
    EXPECT_FALSE(Editavel(imu, 0, u"CIDADE"_s));
    for (const QString &campo : {u"SITTRI"_s, u"RESISS"_s, u"DESRPS"_s})
        EXPECT_TRUE(Editavel(imu, 0, campo)) << qPrintable(campo);
    IMU().Locate(u"CODCID"_s, 990002);
    Escolhe(imu, u"SITTRI"_s, u"R"_s);
    // the RPS text: a pending edit is posted before the window opens
    IMU().Edit();
    IMU().FieldByName(u"SITTRI"_s).SetAsString(u"S"_s);
    QString visto;
    janela = [&](QDialog &d) {
        visto = d.objectName() + u" "_s + QString::number(d.width()) + u"x"_s + QString::number(d.height());
        EXPECT_FALSE(IMU().Editing());
        d.findChild<QPlainTextEdit *>(u"mmDESRPS"_s)->setPlainText(u"RETENÇÃO NA FONTE"_s);
        return int(QDialog::Accepted);
    };
    tela->DBDESRPSDblClick();
    EXPECT_EQ(visto, u"MemoDialog_DESRPS_IMU 561x396"_s);
    EXPECT_EQ(Linhas(IMU(), {u"SITTRI"_s, u"DESRPS"_s}), (QStringList{u"N|"_s, u"S|RETENÇÃO NA FONTE"_s}));
    // back to a material: every changed row to NORMAL and empty, every cell closed
    dm->Produto->FieldByName(u"TIPPRO"_s).SetAsString(u"0"_s);
    tela->AjustaImpostosMunicipais();
    EXPECT_EQ(Linhas(IMU(), {u"SITTRI"_s, u"DESRPS"_s}), (QStringList{u"N|"_s, u"N|"_s}));
    EXPECT_FALSE(Editavel(imu, 1, u"SITTRI"_s));
}

TEST_F(ImpostosTest, SupplierRowsOfferTheSuppliersStatesAndTakeTheModelsRow)
{
    AbreImpostos(u"901"_s);
    DBGrid *ifo = W<DBGrid>("gdIFornecedor");
    // "Inclui" asks for the supplier: the producer, found as a supplier; its name and its main
    // address' state come with it
    QStringList pedidos;
    LocalizadoresPrograma().LocalizaFornecedor = [&](QString &filcli, QString &codcli) {
        pedidos << filcli + u'/' + codcli;
        filcli = u"001"_s;
        codcli = u"   991"_s;
        return true;
    };
    Clica("bt_IncluirImpostosFornecedores");
    EXPECT_EQ(pedidos, QStringList{u"/"_s});
    EXPECT_EQ(Linhas(IFO(), {u"CODFOR"_s, u"NOMCLI"_s, u"ULTNOM"_s, u"UF_ORI"_s}),
              QStringList{u"   991|MALHARIA MINEIRA LTDA|MINEIRA|SP"_s});
    // its origin drop-down offers its addresses' states; after the choice every state again
    EXPECT_EQ(Escolhe(ifo, u"UF_ORI"_s, u"MG"_s), (QStringList{u"MG"_s, u"SP"_s}));
    EXPECT_EQ(C(IFO(), "UF_ORI"), u"MG"_s);
    EXPECT_EQ(tela->findChild<QComboBox *>(u"DBIFOUF_ORI"_s)->count(), 27);
    // the supplier typed without its blanks: the demo's T-shirt supplier, whose SP row in the
    // NCM's model fills the percentages; another state has no model row and keeps them
    Digita(ifo, u"CODFOR"_s, u"101"_s);
    EXPECT_EQ(C(IFO(), "CODFOR"), u"   101"_s);
    const QStringList campos{u"CODFOR"_s, u"UF_ORI"_s, u"PERICM_INT_ORIG"_s, u"PERICM_FOR_DEST"_s};
    Escolhe(ifo, u"UF_ORI"_s, u"SP"_s);
    EXPECT_EQ(Linhas(IFO(), campos), QStringList{u"   101|SP|18.0000|18.0000"_s});
    // a code no supplier has leaves the supplier empty, and a row without one is not kept
    Digita(ifo, u"CODFOR"_s, u"777"_s);
    EXPECT_EQ(C(IFO(), "CODFOR") + C(IFO(), "NOMCLI"), QString());
    IFO().Cancel();
    // a cancelled lookup adds no row
    LocalizadoresPrograma().LocalizaFornecedor = [](QString &, QString &) { return false; };
    Clica("bt_IncluirImpostosFornecedores");
    EXPECT_EQ(IFO().RecordCount(), 1);
    EXPECT_FALSE(IFO().Editing());
    EXPECT_EQ(B(u"SELECT COUNT(*) FROM tt_ifo WHERE codmat = '  901'"_s), u"0"_s);
}

TEST_F(ImpostosTest, TheProducerCopyRefreshesItsStatesFromTheStateRowsAndAddsNoRowTwice)
{
    // branches of SP and RJ, the work branch in RJ: the state rows are SP and RJ
    suite->Exec(u"UPDATE td_fil SET ufloja = 'RJ' WHERE codfil IN ('901', '902')"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE td_fil SET ufloja = 'MG' WHERE codfil IN ('901', '902')"_s); });
    FilialTrabalho = u"901"_s;
    AbreImpostos(u"901"_s);
    ASSERT_EQ(Linhas(IUF(), {u"ESTADO"_s}), (QStringList{u"RJ"_s, u"SP"_s, u"RJ"_s}));
    // the producer's SP row exists with its own IPI and interstate rate
    LocalizadoresPrograma().LocalizaFornecedor = [](QString &filcli, QString &codcli) {
        filcli = u"001"_s;
        codcli = u"   991"_s;
        return true;
    };
    Clica("bt_IncluirImpostosFornecedores");
    DBGrid *ifo = W<DBGrid>("gdIFornecedor");
    Digita(ifo, u"PERIPI"_s, u"5"_s);
    Digita(ifo, u"PERICM_FOR_DEST"_s, u"12"_s);
    const QStringList campos{u"CODFOR"_s, u"UF_ORI"_s, u"PERMVA"_s, u"FLGSUB"_s, u"PERIPI"_s, u"PERICM_FOR_DEST"_s};
    const QStringList esperadas{u"   991|SP|10.0000|F|5|12"_s, u"   991|MG|30.0000|F|0|0"_s};
    for (int vez = 0; vez < 2; ++vez) {
        tela->findChild<QAction *>(u"miCopiaImpostosEstaduais"_s)->trigger();
        EXPECT_EQ(Linhas(IFO(), campos), esperadas) << vez;
    }
    EXPECT_TRUE(IFO().Filter().isEmpty());
    // without a producer
    dm->Produto->FieldByName(u"CODMAR"_s).Clear();
    Clica("bt_ReplicarImpostosFornecedor");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Produtor não informado."_s});
}

TEST_F(ImpostosTest, TheModelBoxesNeedTheirPermission)
{
    AbreImpostos(u"1"_s);
    auto *modelo = W<QCheckBox>("ck_ModeloParaNCM");
    auto *aplicar = W<QCheckBox>("ck_AplicarParaNCM");
    EXPECT_TRUE(modelo->isChecked());
    EXPECT_TRUE(aplicar->isEnabled());
    EXPECT_EQ(tela->NCMAnterior(), u"61091000"_s);
    // the stored row of the special regime shows as such
    EXPECT_EQ(Linhas(IUF(), {u"ESTADO"_s, u"REGESP"_s, u"ESPECIAL"_s, u"NOMEST"_s}),
              (QStringList{u"MG|1|T|MG (Especial)"_s, u"SP|0|F|SP"_s, u"MG|0|F|MG"_s}));
    PermissoesSessao.setBit(379 - 1, false);
    aplicar->click();
    EXPECT_FALSE(aplicar->isChecked());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão \"379 - Definir modelo de impostos por NCM\""_s});
    modelo->click();   // unticked: no permission asked
    EXPECT_FALSE(aplicar->isEnabled());
    modelo->click();
    EXPECT_FALSE(modelo->isChecked());
    EXPECT_EQ(respostas.Texts().size(), 2);
}

TEST_F(ImpostosTest, LoadingTheModelReplacesTheRowsInTheCacheOnly)
{
    // on the model itself nothing is asked
    AbreImpostos(u"1"_s);
    tela->AplicaModeloNCM(2, u"61091000"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    delete tela.data();
    dm.reset();
    dm = std::make_unique<TdmProduto>();

    AbreImpostos(u"901"_s);
    respostas.Queue(6);
    tela->AplicaModeloNCM(2, u"61091000"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(Linhas(IUF(), {u"ESTADO"_s, u"REGESP"_s, u"SUBTRI"_s, u"MVAVEN"_s, u"PERFCP"_s}),
              (QStringList{u"MG|1|2|35.0000|"_s, u"SP|0|3|40.0000|"_s}));
    EXPECT_EQ(Linhas(IMU(), {u"CODCID"_s, u"SITTRI"_s, u"DESRPS"_s}),
              (QStringList{u"3550308|N|"_s, u"990002|R|SERVIÇO DE ESTAMPA"_s}));
    Query &p = *dm->Produto;
    EXPECT_EQ(p.FieldByName(u"OBSMPB"_s).AsString(), u"CAMISETA D'ÁGUA"_s);
    EXPECT_EQ(p.FieldByName(u"VENPIS"_s).AsFloat(), 1.65);   // the model's is empty
    EXPECT_EQ(p.FieldByName(u"VLRPIS"_s).AsFloat(), 0.25);
    EXPECT_EQ(Linhas(IFO(), {u"CODFOR"_s, u"UF_ORI"_s, u"PERICM_INT_ORIG"_s}), QStringList{u"   101|SP|18.0000"_s});
    EXPECT_EQ(B(u"SELECT COUNT(*) FROM tt_iuf WHERE codmat = '  901' AND estado = 'RJ'"_s), u"1"_s);
    EXPECT_EQ(B(u"SELECT COUNT(*) FROM tt_ifo WHERE codmat = '  901'"_s), u"0"_s);
}

// The NCM's other products as a second station reads them.
QString Copia(Connection &c, const QString &codmat)
{
    return Valor(c, uR"(SELECT pro.obsmpb || '/' || COALESCE(pro.venpis::text, '-') || '/' || pro.vlrpis || '/' ||
       (SELECT string_agg(estado || regesp || ':' || subtri || ':' || mvaven || ':' || COALESCE(perfcp::text, '-'), ','
                          ORDER BY estado, regesp) FROM tt_iuf i WHERE i.filmat = pro.filmat AND i.codmat = pro.codmat) || '/' ||
       COALESCE((SELECT string_agg(codcid || ':' || sittri, ',') FROM tt_imu m
                  WHERE m.filmat = pro.filmat AND m.codmat = pro.codmat), '-') || '/' ||
       COALESCE((SELECT string_agg(codfor || uf_ori, ',') FROM tt_ifo f
                  WHERE f.filmat = pro.filmat AND f.codmat = pro.codmat), '-')
  FROM tt_pro pro WHERE pro.filmat = '001' AND pro.codmat = ')"_s
                        + codmat + u"'"_s);
}

TEST_F(ImpostosTest, CopyingTheModelStopsWholeOnAFailureOrALockAndOtherwiseReachesEveryProduct)
{
    AbreImpostos(u"1"_s);
    const QString antes901 = Copia(*estacao, u"  901"_s), antes4 = Copia(*estacao, u"    4"_s);
    TfrmMsgDBError formulario;
    formulario.FormCreate();

    // a failure in the third table
    suite->Exec(uR"(CREATE FUNCTION tg_imu_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'falha de teste' USING ERRCODE = '23514'; END $$;
CREATE TRIGGER tg_imu_falha BEFORE INSERT ON tt_imu FOR EACH ROW EXECUTE FUNCTION tg_imu_falha();)"_s);
    tela->AplicaModeloNCM(1, u"61091000"_s);
    suite->Exec(u"DROP TRIGGER tg_imu_falha ON tt_imu; DROP FUNCTION tg_imu_falha()"_s);
    ASSERT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(errosBanco.first().startsWith(u"Erro ao atualizar impostos."_s)) << errosBanco.first().toStdString();
    EXPECT_TRUE(errosBanco.first().contains(u"O banco de dados recusou"_s)) << errosBanco.first().toStdString();
    EXPECT_FALSE(errosBanco.first().contains(u"falha de teste"_s)) << errosBanco.first().toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Copia(*estacao, u"  901"_s), antes901);
    EXPECT_EQ(Copia(*estacao, u"    4"_s), antes4);

    // a product of the NCM held by another station: the wait ends at the lock limit
    {
        UnitOfWork outra(*estacao);
        estacao->ExecuteDirect(u"SELECT 1 FROM tt_pro WHERE filmat = '001' AND codmat = '    4' FOR UPDATE"_s);
        SharedDatabase().ExecuteDirect(u"SET lock_timeout = 200"_s);
        const auto volta = qScopeGuard([] { SharedDatabase().ExecuteDirect(u"RESET lock_timeout"_s); });
        tela->AplicaModeloNCM(1, u"61091000"_s);
        ASSERT_EQ(respostas.Texts().size(), 1);
        EXPECT_TRUE(respostas.Texts().first().startsWith(u"Erro ao atualizar impostos.\n\r"_s));
        EXPECT_FALSE(SharedDatabase().InTransaction());
    }
    EXPECT_EQ(Copia(*estacao, u"  901"_s), antes901);

    // copied: federal texts (an apostrophe too), an empty model number leaves the product's,
    // state rows brought to the model's keeping each product's own poverty-fund share, city and
    // supplier rows replaced
    tela->AplicaModeloNCM(1, u"61091000"_s);
    EXPECT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(Copia(*estacao, u"  901"_s),
              u"CAMISETA D'ÁGUA/1.6500/0.2500/MG1:2:35.0000:-,SP0:3:40.0000:2.0000/990002:R/   101SP"_s);
    EXPECT_EQ(Copia(*estacao, u"    4"_s), u"CAMISETA D'ÁGUA/-/0.2500/MG1:2:35.0000:-,SP0:3:40.0000:-/990002:R/   101SP"_s);
    EXPECT_EQ(Valor(*estacao, u"SELECT string_agg(perfcp::text, ',') FROM tt_iuf WHERE codmat = '    1'"_s),
              u"9.0000,9.0000"_s);
}

} // namespace
} // namespace produto
