// The purchase suggestion dialog on the demo store, worked as a buyer works it: opened from an
// order with and without a supplier, the checks of the filters in their order, the maximum-stock
// comparison, the settings kept in the station's file, the result with its titles, formats and
// editable cells, the views of a row (stock position, history), the screen states and keys, a
// search stopped while it runs, a search past the statement limit and a failing statement.
#include "demo_compras.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljspliter.h"
#include "lookups/ljflccla.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "foundation/ljufnger_formularios.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfsgcom.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljfhispro.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QMap>
#include <QMenu>
#include <QModelIndex>
#include <QPalette>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

const QString kSecao = u"SUGESTAOCOMPRA"_s;

// OK's steps as the dialog calls them, recorded.
class AcoesGravadas : public AcoesSugestao {
public:
    void AtualizaUltimoPreco() override { chamadas << u"AtualizaUltimoPreco"_s; }
    void InsereItensPedido() override
    {
        chamadas << u"InsereItensPedido"_s;
        if (falha)
            throw Exception(u"Falha ao inserir os itens."_s);
    }
    QStringList chamadas;
    bool falha = false;
};

} // namespace

class TelaSugestaoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"tela_sugestao_compra"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(LeArquivoProjeto(u"db/demo/350_sugestao_compra.sql"_s));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        IniFile(ArquivoIni()).EraseSection(kSecao);
        IniFile(ArquivoIni()).EraseSection(kSecao + u"_GRIDPRODUTOS"_s);
        achaPar = std::make_unique<TfrmAchaPar>();
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (&d == frm.get()) {
                d.show();
                QApplication::setActiveWindow(&d);
                QApplication::processEvents();
                return int(QDialog::Rejected);
            }
            if (aoAbrir)
                aoAbrir(d);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        if (frm)
            frm->hide();
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        achaPar.reset();
    }

public:
    // The dialog opened from an order of that supplier (empty: none); it stays shown.
    bool abre(const QString &filfor = QString(), const QString &codfor = QString())
    {
        dm = std::make_unique<TDmsugcom>(suite->Geral());
        frm = std::make_unique<TFrmsugcom>(nullptr, dm.get());
        frm->SetAcoes(&acoes);
        frm->resize(1280, 760);
        const bool r = frm->Executa(filfor, codfor, 17.8, 5.2);
        QApplication::processEvents();
        return r;
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), k, m);
        QApplication::processEvents();
    }
    void digita(const char *campo, const QString &texto)
    {
        QApplication::setActiveWindow(frm.get());
        auto *e = W<QLineEdit>(campo);
        e->setFocus();
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, texto);
    }
    // A date typed into a picker (an empty text clears it).
    void data(const char *campo, const QDate &d)
    {
        auto *e = W<QDateEdit>(campo);
        e->setFocus();
        e->setDate(d.isValid() ? d : e->minimumDate());
    }
    void marca(const char *caixa, bool marcado = true)
    {
        auto *c = W<QCheckBox>(caixa);
        if (c->isChecked() != marcado)
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
    }
    // Chooses the item as a user does in the drop-down.
    void escolhe(const char *combo, int indice)
    {
        auto *c = W<QComboBox>(combo);
        c->setCurrentIndex(indice);
        Q_EMIT c->activated(indice);
    }
    void escolheValor(const char *combo, const QVariant &valor)
    {
        escolhe(combo, W<QComboBox>(combo)->findData(valor));
    }
    // The filters of a search that runs: supplier 101's products, a week ahead, any balance.
    void filtrosValidos()
    {
        escolhe("Cmbcomparativo", 0);
        data("DtEstoque", DataHoraServidor().date().addDays(7));
        marca("CheckBoxFornecedor");
        escolheValor("edFornecedorFil", u"001"_s);
        digita("ComboDlgFornecedor", u"101"_s);
        tecla(Qt::Key_Tab);
        escolhe("luTPR1", 0);
        escolhe("luTPR2", 0);
    }
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }
    QString foco() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    Query &resultado() const { return *dm->qrDim_Pesquisa; }

    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TDmsugcom> dm;
    std::unique_ptr<TFrmsugcom> frm;
    AcoesGravadas acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    std::function<void(QDialog &)> aoAbrir;
};

// ---------------------------------------------------------------- opening

// Without permission 285 the warning names it and no dialog opens.
TEST_F(TelaSugestaoCompra, WithoutPermission285NoDialogOpens)
{
    PermissoesSessao.setBit(284, false);
    EXPECT_FALSE(TFrmsugcom::ExecutaSugestao(u"001"_s, u"   101"_s, 0, 0));
    EXPECT_EQ(mensagens(), QStringList{u"Usuário sem permissão \"285 - Acesso a sugestão de compra\""_s});
    EXPECT_TRUE(dialogos.isEmpty());
}

// An order with a supplier opens the dialog with the supplier ticked, locked and named; an
// order without one leaves the filter free. The percentages come truncated.
TEST_F(TelaSugestaoCompra, TheOrdersSupplierIsPresetAndLocked)
{
    struct Caso {
        const char *nota;
        QString filfor, codfor;
        bool marcado, livre;
        QString codigo, nome;
    };
    const QString nome101 = LinhasSql(suite->Geral(), u"SELECT nomcli FROM tv_for WHERE filpar = '001' AND codpar = '   101'"_s).value(0);
    ASSERT_FALSE(nome101.isEmpty());
    const QList<Caso> casos{
        {"order with a supplier", u"001"_s, u"   101"_s, true, false, u"   101"_s, nome101},
        {"order without one", QString(), QString(), false, true, QString(), QString()},
    };
    for (const Caso &c : casos) {
        abre(c.filfor, c.codfor);
        EXPECT_EQ(dialogos.value(0), u"Frmsugcom"_s) << c.nota;
        EXPECT_EQ(W<QCheckBox>("CheckBoxFornecedor")->isChecked(), c.marcado) << c.nota;
        EXPECT_EQ(W<QCheckBox>("CheckBoxFornecedor")->isEnabled(), c.livre) << c.nota;
        EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->isEnabled(), c.livre && c.marcado) << c.nota;
        EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->text(), c.codigo) << c.nota;
        EXPECT_EQ(W<QLineEdit>("DBNOMFOR")->text(), c.nome) << c.nota;
        EXPECT_EQ(W<QSpinBox>("spnICM")->value(), 17) << c.nota;
        EXPECT_EQ(W<QSpinBox>("spnIPI")->value(), 5) << c.nota;
        EXPECT_EQ(W<QTabWidget>("PCTipo")->currentIndex(), 0) << c.nota;
        EXPECT_EQ(foco(), u"Cmbcomparativo"_s) << c.nota;
        dialogos.clear();
        frm->hide();
    }
}

// ---------------------------------------------------------------- the checks

// F4 runs the checks in their order: the first that fails is shown as a warning, the tab it
// names comes up with its field focused, and the dialog stays in the filter state. Each row
// starts from filters that pass every check and breaks one thing as a user would.
TEST_F(TelaSugestaoCompra, SearchChecksRefuseInOrderWithTabAndField)
{
    const QDate hoje = DataHoraServidor().date();
    struct Caso {
        const char *nota;
        std::function<void(TelaSugestaoCompra &)> muda;
        QString texto;   // empty: no check refuses
        int aba;
        QString campo;
    };
    using T = TelaSugestaoCompra;
    const QString periodo = u"Período a ser Avaliado é obrigatório para os seguintes comparativos: \r\n- Média do "
                            "Periodo Anterior\r\n- Sazonalidade"_s;
    const QString semProduto = u"Preencha pelo menos uma das condições para filtrar os Produtos."_s;
    const QList<Caso> casos{
        {"no comparison", [](T &t) { t.escolhe("Cmbcomparativo", -1); }, u"Selecione o Tipo de Comparação."_s, 0,
         u"Cmbcomparativo"_s},
        {"turnover without months", [](T &t) { t.marca("CheckBoxGiroEstoque"); },
         u"Indique o número de meses para a apresentação das vendas, entre 0 e 13."_s, 0, u"seMeses"_s},
        {"keep-until empty", [](T &t) { t.data("DtEstoque", QDate()); }, u"Informe a Data em Manter Estoque Até."_s, 0,
         u"DtEstoque"_s},
        {"keep-until yesterday", [hoje](T &t) { t.data("DtEstoque", hoje.addDays(-1)); },
         u"A Data em Manter Estoque Até deve ser maior ou igual a data de hoje."_s, 0, u"DtEstoque"_s},
        {"growth not a number", [](T &t) { t.digita("edCrescimento", u","_s); },
         u"Crescimento das vendas deve ser um número válido."_s, 0, u"edCrescimento"_s},
        {"growth typed with an exponent", [](T &t) { t.digita("edCrescimento", u"1e3"_s); },
         u"Crescimento das vendas deve ser um número válido."_s, 0, u"edCrescimento"_s},
        {"growth empty", [](T &t) { t.digita("edCrescimento", QString()); },
         u"Crescimento das vendas deve ser um número válido."_s, 0, u"edCrescimento"_s},
        {"no balance", [](T &t) { t.escolhe("CmbSaldo", -1); }, u"Selecione o Tipo de Saldo."_s, 0, u"CmbSaldo"_s},
        {"sales-made hour from",
         [hoje](T &t) {
             t.data("dtVenDe", hoje.addDays(-10));
             t.data("dtVenAte", hoje);
             t.digita("edHorDe", u"2500"_s);
         },
         u"Campo Hora De é inválido em Vendas Efetuadas."_s, 0, u"edHorDe"_s},
        {"sales-made hour to",
         [hoje](T &t) {
             t.data("dtVenDe", hoje.addDays(-10));
             t.data("dtVenAte", hoje);
             t.digita("edHorAte", u"2399"_s);
         },
         u"Campo Hora Até é inválido em Vendas Efetuadas."_s, 0, u"edHorAte"_s},
        {"comparison 2 without a start", [](T &t) { t.escolhe("Cmbcomparativo", 2); }, periodo, 0,
         u"dtProporcionalIni"_s},
        {"comparison 4 without a start", [](T &t) { t.escolhe("Cmbcomparativo", 4); }, periodo, 0,
         u"dtProporcionalIni"_s},
        {"period starting today",
         [hoje](T &t) {
             t.data("dtProporcionalIni", hoje);
             t.data("dtProporcionalFim", hoje);
         },
         u"A data inicial do Período a ser Avaliado deve ser menor que a data de hoje."_s, 0, u"dtProporcionalIni"_s},
        {"period ending tomorrow",
         [hoje](T &t) {
             t.data("dtProporcionalIni", hoje.addDays(-30));
             t.data("dtProporcionalFim", hoje.addDays(1));
         },
         u"A data final do Período a ser Avaliado deve ser menor ou igual a hoje."_s, 0, u"dtProporcionalFim"_s},
        {"period end without a start", [hoje](T &t) { t.data("dtProporcionalFim", hoje.addDays(-1)); },
         u"Informe a data inicial do Período a ser Avaliado."_s, 0, u"dtProporcionalIni"_s},
        {"period start without an end", [hoje](T &t) { t.data("dtProporcionalIni", hoje.addDays(-1)); },
         u"Informe a data final do Período a ser Avaliado."_s, 0, u"dtProporcionalFim"_s},
        {"period start after its end",
         [hoje](T &t) {
             t.data("dtProporcionalIni", hoje.addDays(-2));
             t.data("dtProporcionalFim", hoje.addDays(-5));
         },
         u"A data final do Período a ser Avaliado deve ser maior que a data inicial."_s, 0, u"dtProporcionalFim"_s},
        {"comparison 2 with a period ending today",
         [hoje](T &t) {
             t.escolhe("Cmbcomparativo", 2);
             t.data("dtProporcionalIni", hoje.addDays(-30));
             t.data("dtProporcionalFim", hoje);
         },
         QString(), 0, QString()},
        {"branch filter without a branch", [](T &t) { t.marca("CheckBoxFil"); }, u"Selecione uma Filial."_s, 0,
         u"ComboFil"_s},
        {"producer without a code",
         [](T &t) {
             t.marca("CheckBoxMarca");
             t.escolheValor("edMarcaFil", u"001"_s);
         },
         u"Selecione dados completos para Produtor."_s, 1, u"ComboDlgMarca"_s},
        {"supplier without a code", [](T &t) { t.digita("ComboDlgFornecedor", QString()); },
         u"Selecione dados completos para Fornecedor."_s, 1, u"ComboDlgFornecedor"_s},
        {"classification without a sequence",
         [](T &t) {
             t.marca("ck_Classe");
             t.escolheValor("cbFilcla", u"001"_s);
         },
         u"Selecione dados completos para Classificação."_s, 1, u"cbdSeqcla"_s},
        {"sold-since hour",
         [hoje](T &t) {
             t.data("dtDatDesde", hoje.addDays(-3));
             t.digita("edHorDesde", u"9999"_s);
         },
         u"Hora inválida em Quantidade Vendida Desde."_s, 2, u"edHorDesde"_s},
        {"supplier order without a start",
         [](T &t) {
             t.marca("CBOrdemFornecedor");
             t.digita("edOrdFornecedor_de", QString());
         },
         u"Ordem de Fornecedor inicial deve ser preenchida."_s, 2, u"edOrdFornecedor_de"_s},
        {"supplier order without an end",
         [](T &t) {
             t.marca("CBOrdemFornecedor");
             t.digita("edOrdFornecedor_ate", QString());
         },
         u"Ordem de Fornecedor final deve ser preenchida."_s, 2, u"edOrdFornecedor_ate"_s},
        {"supplier order start above its end",
         [](T &t) {
             t.marca("CBOrdemFornecedor");
             t.digita("edOrdFornecedor_de", u"5"_s);
             t.digita("edOrdFornecedor_ate", u"2"_s);
         },
         u"O Valor inicial de Ordem Fornecedor não pode ser superior ao valor de Ate."_s, 2,
         u"edOrdFornecedor_de"_s},
        // the limits typed are read as every typed number: never "13" for "1e3", nor 0 for "1.234"
        {"supplier order typed as no number",
         [](T &t) {
             t.marca("CBOrdemFornecedor");
             t.digita("edOrdFornecedor_de", u"1e3"_s);
             t.digita("edOrdFornecedor_ate", u"2000"_s);
         },
         u"\"1e3\" não é um número válido para \"Ordem de Fornecedor inicial\". Informe um número inteiro, como 30."_s,
         2, u"edOrdFornecedor_de"_s},
        {"supplier order below its limit",
         [](T &t) {
             t.marca("CBOrdemFornecedor");
             t.digita("edOrdFornecedor_de", u"1"_s);
             t.digita("edOrdFornecedor_ate", u"-1"_s);
         },
         u"-1 não é um valor válido para o campo \"Ordem de Fornecedor final\". O intervalo válido é de 0 até 9999."_s,
         2, u"edOrdFornecedor_ate"_s},
        {"no first price table", [](T &t) { t.escolhe("luTPR1", -1); }, u"O 1º Preço de Venda deve ser preenchido."_s,
         2, u"luTPR1"_s},
        {"no second price table", [](T &t) { t.escolhe("luTPR2", -1); },
         u"O 2º Preço de Venda deve ser preenchido."_s, 2, u"luTPR2"_s},
        {"several stocks without one", [](T &t) { t.marca("cb_MultEstoques"); }, u"Selecione um Estoque."_s, 2,
         u"cb_Estoques"_s},
        {"no product condition", [](T &t) { t.marca("CheckBoxFornecedor", false); }, semProduto, 1,
         u"edProdutoInicia"_s},
        {"only a branch",
         [](T &t) {
             t.marca("CheckBoxFornecedor", false);
             t.marca("CheckBoxFil");
             t.escolhe("ComboFil", 0);
         },
         semProduto, 1, u"edProdutoInicia"_s},
        {"only comparison filters",
         [hoje](T &t) {
             t.marca("CheckBoxFornecedor", false);
             t.escolhe("Cmbcomparativo", 3);
             t.marca("cb_DiasSemPromocao");
             t.data("dtProporcionalIni", hoje.addDays(-30));
             t.data("dtProporcionalFim", hoje.addDays(-1));
         },
         semProduto, 1, u"edProdutoInicia"_s},
    };
    for (const Caso &c : casos) {
        IniFile(ArquivoIni()).EraseSection(kSecao);
        abre();
        filtrosValidos();
        c.muda(*this);
        W<QTabWidget>("PCTipo")->setCurrentIndex(0);
        mensagens();
        tecla(Qt::Key_F4);
        const QStringList vistas = mensagens();
        if (c.texto.isEmpty()) {
            EXPECT_TRUE(vistas.isEmpty() || vistas == QStringList{sugcom::kNenhumProduto})
                << c.nota << ": " << vistas.join(u" | "_s).toStdString();
            EXPECT_TRUE(resultado().Active() || vistas == QStringList{sugcom::kNenhumProduto}) << c.nota;
        } else {
            EXPECT_EQ(vistas, QStringList{c.texto}) << c.nota;
            EXPECT_EQ(W<QTabWidget>("PCTipo")->currentIndex(), c.aba) << c.nota;
            EXPECT_EQ(foco(), c.campo) << c.nota;
            EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro) << c.nota;
            EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled()) << c.nota;
            EXPECT_FALSE(resultado().Active()) << c.nota;
        }
        frm->hide();
    }
}

// The stock choice is written to the settings before its own refusal.
TEST_F(TelaSugestaoCompra, TheStockChoiceIsSavedBeforeItsRefusal)
{
    abre();
    filtrosValidos();
    marca("cb_MultEstoques");
    tecla(Qt::Key_F4);
    EXPECT_EQ(mensagens(), QStringList{u"Selecione um Estoque."_s});
    const IniFile ini(ArquivoIni());
    EXPECT_EQ(ini.ReadString(kSecao, u"MultEstoques"_s, u"?"_s), u"1"_s);
    EXPECT_EQ(ini.ReadString(kSecao, u"ListaEstoques"_s, u"?"_s), QString());
}

// "Estoque Máximo" forces the balance "PP", ticks the supplier filter, clears the period,
// the keep-until date and the sales-made filter, and locks them; another comparison frees them.
TEST_F(TelaSugestaoCompra, MaximumStockComparisonForcesItsFilters)
{
    const QDate hoje = DataHoraServidor().date();
    abre();
    data("dtProporcionalIni", hoje.addDays(-30));
    data("dtProporcionalFim", hoje.addDays(-1));
    data("dtVenDe", hoje.addDays(-5));
    marca("CheckBoxConsiderarTransfVenda");
    escolhe("CmbSaldo", 0);
    escolhe("Cmbcomparativo", 6);
    EXPECT_EQ(W<QComboBox>("CmbSaldo")->currentData().toString(), u"PP"_s);
    EXPECT_TRUE(W<QCheckBox>("CheckBoxFornecedor")->isChecked());
    for (const char *d : {"dtProporcionalIni", "dtProporcionalFim", "DtEstoque", "dtVenDe", "dtVenAte"}) {
        EXPECT_EQ(W<QDateEdit>(d)->date(), W<QDateEdit>(d)->minimumDate()) << d;
        EXPECT_FALSE(W<QDateEdit>(d)->isEnabled()) << d;
    }
    EXPECT_FALSE(W<QCheckBox>("CheckBoxConsiderarTransfVenda")->isChecked());
    for (const char *w : {"CmbSaldo", "CheckBoxFornecedor", "CheckBoxConsiderarTransfVenda",
                          "ck_TransferenciasNaSugestao", "edHorDe", "edHorAte"})
        EXPECT_FALSE(W(w)->isEnabled()) << w;
    EXPECT_TRUE(W(("ComboDlgFornecedor"))->isEnabled());
    escolhe("Cmbcomparativo", 0);
    for (const char *w : {"CmbSaldo", "DtEstoque", "CheckBoxConsiderarTransfVenda", "ck_TransferenciasNaSugestao",
                          "dtProporcionalIni", "CheckBoxFornecedor"})
        EXPECT_TRUE(W(w)->isEnabled()) << w;
}

// ---------------------------------------------------------------- settings

// After a search that opens, the section holds every key as the settings file keeps it
// (booleans 1/0, dates dd/mm/yyyy, an empty picker as the empty date, codes right-aligned).
TEST_F(TelaSugestaoCompra, ASearchWritesEveryKeyInItsForm)
{
    abre();
    filtrosValidos();
    marca("CheckBoxGiroEstoque");
    W<QSpinBox>("seMeses")->setValue(6);
    marca("CheckBoxFil");
    escolheValor("ComboFil", u"001"_s);
    escolheValor("ComboFil", u"002"_s);
    tecla(Qt::Key_F4);
    ASSERT_EQ(mensagens(), QStringList{});
    ASSERT_TRUE(resultado().Active());
    const QString nome101 = W<QLineEdit>("DBNOMFOR")->text();
    const QString tabela = W<QComboBox>("luTPR1")->itemText(0);
    const QString ate = DataHoraServidor().date().addDays(7).toString(u"dd/MM/yyyy"_s);
    const QStringList esperado{
        u"MultEstoques=0"_s, u"ListaEstoques="_s, u"edProdutoInicia="_s, u"edProdutoCom="_s, u"edMarIni="_s,
        u"edMarCon="_s, u"PCTipo=0"_s, u"DBComboOrd=0"_s, u"CheckBoxGiroEstoque=1"_s, u"CheckBoxFil=1"_s,
        u"CheckBoxMesAtual=0"_s, u"CheckBoxConsiderarTransfVenda=0"_s, u"ck_TransferenciasNaSugestao=0"_s,
        u"cb_DiasSemPromocao=0"_s, u"CheckBoxMarca=0"_s, u"CheckBoxFornecedor=1"_s, u"ck_Classe=0"_s,
        u"CheckBoxDepto=0"_s, u"CheckBoxClasse1=0"_s, u"CheckBoxClasse2=0"_s, u"CheckBoxClasse3=0"_s,
        u"CheckBoxClasse4=0"_s, u"ck_Abc=0"_s, u"ck_Xyz=0"_s, u"CBOrdemFornecedor=0"_s, u"chkProdDes=0"_s,
        u"chkFORLIN=0"_s, u"chPedAberto=0"_s, u"chkSemSaldoDeposito=1"_s, u"chkSemNecessidade=1"_s,
        u"seMeses=6"_s, u"Cmbcomparativo=0"_s, u"DtEstoque="_s + ate, u"edCrescimento=0,00"_s, u"CmbSaldo=2"_s,
        // the last ticked first
        u"ComboFil=002,001,"_s, u"dtVenDe=30/12/1899"_s, u"dtVenAte=30/12/1899"_s,
        u"dtProporcionalIni=30/12/1899"_s, u"dtProporcionalFim=30/12/1899"_s, u"dtDatDesde=30/12/1899"_s,
        u"edHorDe=00:00"_s, u"edHorDesde=00:00"_s, u"edHorAte=23:59"_s, u"edMarcaFil="_s,
        u"edFornecedorFil=001"_s, u"cbFilcla="_s, u"ComboDepto="_s, u"ComboClasse1="_s, u"ComboClasse2="_s,
        u"ComboClasse3="_s, u"ComboClasse4="_s, u"cb_Abc="_s, u"cb_Xyz="_s, u"ComboDlgMarca="_s,
        u"ComboDlgFornecedor=   101"_s, u"cbdSeqcla="_s, u"DBNOMMAR="_s, u"DBNOMFOR="_s + nome101,
        u"edDescla="_s, u"luTPR1="_s + tabela, u"luTPR2="_s + tabela, u"edOrdFornecedor_de=0"_s,
        u"edOrdFornecedor_ate=0"_s};
    EXPECT_EQ(IniFile(ArquivoIni()).ReadSectionValues(kSecao), esperado);
}

// Without the section every control takes its default; with one, its values, a branch ticked
// where its code occurs anywhere in the list.
TEST_F(TelaSugestaoCompra, SettingsAreReadWithTheirDefaults)
{
    const QString configurada = LinhasSql(suite->Geral(),
        u"SELECT tpr.despre FROM tt_tpr tpr JOIN tt_cfg cfg ON cfg.filpre = tpr.codfil "
        "AND trim(cfg.codpre) = tpr.codpre::varchar"_s).value(0);
    abre();
    EXPECT_EQ(W<QComboBox>("Cmbcomparativo")->currentIndex(), -1);
    EXPECT_EQ(W<QComboBox>("CmbSaldo")->currentText(), u"Qualquer saldo"_s);
    EXPECT_EQ(W<QDateEdit>("DtEstoque")->date(), DataHoraServidor().date());
    EXPECT_EQ(W<QLineEdit>("edCrescimento")->text(), u"0,00"_s);
    EXPECT_EQ(W<QSpinBox>("seMeses")->value(), -1);
    EXPECT_TRUE(W<QCheckBox>("chkSemSaldoDeposito")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("chkSemNecessidade")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("chkProdDes")->isChecked());
    EXPECT_EQ(W<QDateEdit>("dtVenDe")->date(), W<QDateEdit>("dtVenDe")->minimumDate());
    EXPECT_EQ(W<QLineEdit>("edHorAte")->text(), u"23:59"_s);
    EXPECT_EQ(W<QLineEdit>("edOrdFornecedor_de")->text(), u"0"_s);
    EXPECT_EQ(W<QComboBox>("luTPR1")->currentText(), configurada);
    EXPECT_EQ(W<QComboBox>("luTPR2")->currentText(), configurada);
    EXPECT_EQ(frm->Filiais().ValoresMarcados(), QStringList{});
    frm->hide();

    IniFile ini(ArquivoIni());
    ini.WriteString(kSecao, u"ComboFil"_s, u"X002,"_s);
    ini.WriteString(kSecao, u"ComboDlgFornecedor"_s, u"102"_s);
    ini.WriteString(kSecao, u"cbdSeqcla"_s, u"7"_s);
    ini.WriteString(kSecao, u"ListaEstoques"_s, u"2,0"_s);
    ini.WriteString(kSecao, u"dtProporcionalIni"_s, u"03/02/2025"_s);
    abre();
    EXPECT_EQ(frm->Filiais().ValoresMarcados(), QStringList{u"002"_s});
    EXPECT_EQ(W<QComboBox>("ComboFil")->placeholderText(), u"1 Filial(s) selecionada(s)"_s);
    EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->text(), u"   102"_s);
    EXPECT_EQ(W<QLineEdit>("cbdSeqcla")->text(), u"         7"_s);
    QStringList estoques = frm->EstoquesMarcados().ValoresMarcados();
    estoques.sort();
    EXPECT_EQ(estoques, (QStringList{u"0"_s, u"2"_s}));
    EXPECT_EQ(W<QDateEdit>("dtProporcionalIni")->date(), QDate(2025, 2, 3));
}

// "Limpar Filtros" asks first: No leaves every filter as it was; Yes erases the section and
// shows the defaults, the order's supplier still preset.
TEST_F(TelaSugestaoCompra, ClearingTheFiltersAsksAndRestoresTheDefaults)
{
    abre(u"001"_s, u"   101"_s);
    digita("edProdutoInicia", u"CAMI"_s);
    escolhe("Cmbcomparativo", 1);
    IniFile(ArquivoIni()).WriteString(kSecao, u"edMarIni"_s, u"ARA"_s);
    respostas.Queue(mb::IDNO);
    QTest::mouseClick(W<QPushButton>("btLimpar"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{u"Esta ação limpará todos seus filtros. Deseja continuar?"_s});
    EXPECT_EQ(W<QLineEdit>("edProdutoInicia")->text(), u"CAMI"_s);
    EXPECT_EQ(W<QComboBox>("Cmbcomparativo")->currentIndex(), 1);
    EXPECT_TRUE(IniFile(ArquivoIni()).SectionExists(kSecao));
    respostas.Queue(mb::IDYES);
    QTest::mouseClick(W<QPushButton>("btLimpar"), Qt::LeftButton);
    EXPECT_EQ(W<QLineEdit>("edProdutoInicia")->text(), QString());
    EXPECT_EQ(W<QLineEdit>("edMarIni")->text(), QString());
    EXPECT_EQ(W<QComboBox>("Cmbcomparativo")->currentIndex(), -1);
    EXPECT_FALSE(IniFile(ArquivoIni()).SectionExists(kSecao));
    EXPECT_TRUE(W<QCheckBox>("CheckBoxFornecedor")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("CheckBoxFornecedor")->isEnabled());
    EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->text(), u"   101"_s);
    EXPECT_EQ(foco(), u"Cmbcomparativo"_s);
}

// ---------------------------------------------------------------- the result

// The run-time titles follow the months asked and the current row's month labels; thirteen
// months show every monthly column, -1 hides them with the totals.
TEST_F(TelaSugestaoCompra, ResultTitlesAndMonthlyColumnsFollowTheMonths)
{
    struct Caso {
        int meses;
        QStringList visiveis, ocultas;
        QString total;
    };
    const QList<Caso> casos{
        {13, {u"VENDA01"_s, u"VENDA13"_s, u"TOTVEN"_s, u"MEDVEN"_s, u"GIREST"_s}, {}, u"Total das~Vendas em 13 meses"_s},
        {1, {u"VENDA01"_s, u"TOTVEN"_s}, {u"VENDA02"_s}, u"Total das~Vendas em 1 mês"_s},
        {-1, {}, {u"VENDA01"_s, u"VENDA13"_s, u"TOTVEN"_s, u"MEDVEN"_s, u"GIREST"_s}, QString()},
    };
    for (const Caso &c : casos) {
        IniFile(ArquivoIni()).EraseSection(kSecao);
        abre();
        filtrosValidos();
        if (c.meses >= 0) {
            marca("CheckBoxGiroEstoque");
            W<QSpinBox>("seMeses")->setValue(c.meses);
        }
        tecla(Qt::Key_F4);
        ASSERT_TRUE(resultado().Active()) << c.meses;
        auto *g = W<DBGrid>("Gridprodutos");
        auto titulo = [g](const QString &campo) {
            const int i = g->ColumnIndex(campo);
            return i < 0 ? QString() : g->Columns().at(i).title;
        };
        auto visivel = [g](const QString &campo) {
            const int i = g->ColumnIndex(campo);
            return i >= 0 && !g->isColumnHidden(i);
        };
        for (const QString &v : c.visiveis)
            EXPECT_TRUE(visivel(v)) << c.meses << " " << v.toStdString();
        for (const QString &o : c.ocultas)
            EXPECT_FALSE(visivel(o)) << c.meses << " " << o.toStdString();
        if (!c.total.isEmpty())
            EXPECT_EQ(titulo(u"TOTVEN"_s), c.total) << c.meses;
        EXPECT_EQ(titulo(u"VENDA01"_s), resultado().FieldByName(u"PERI01"_s).AsString()) << c.meses;
        EXPECT_EQ(titulo(u"VENDA13"_s), resultado().FieldByName(u"PERI13"_s).AsString()) << c.meses;
        EXPECT_EQ(titulo(u"PRECOV1"_s), u"Preço de Venda~"_s + W<QComboBox>("luTPR1")->currentText());
        EXPECT_EQ(titulo(u"CLASS1"_s), dm->NomesClasses().value(0));
        EXPECT_EQ(titulo(u"CLASS2"_s), u"Classe 2"_s);
        EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Resultado);
        // the fixed columns never appear in the column chooser
        QStringList itens;
        for (QAction *a : frm->MenuColunas()->actions())
            itens << a->objectName().mid(2).toUpper();
        for (const char *fixa : {"FILIAL", "REFPRO", "DESMAT", "SUGCOM", "PRECOM"})
            EXPECT_FALSE(itens.contains(QString::fromLatin1(fixa))) << fixa;
        EXPECT_TRUE(itens.contains(u"QTDEST"_s));
        frm->hide();
    }
}

// Only the suggested quantity (and the last price with permission 410) can be changed, in the
// cache alone; read-only cells are painted with the button colour; the numbers take their
// formats; "> 0" keeps the rows with a suggestion; the tracking-signal button writes rows
// outside -4..4 in bold.
TEST_F(TelaSugestaoCompra, ResultCellsFormatsFilterAndTrackingSignal)
{
    suite->Exec(u"UPDATE tr_sug SET trasig = CASE codtam WHEN 11 THEN 4.5 WHEN 12 THEN -4 ELSE trasig END "
                "WHERE codmat = '    1'"_s);
    struct Caso {
        bool permissao410;
        bool precoEditavel;
    };
    for (const Caso &c : {Caso{true, true}, Caso{false, false}}) {
        PermissoesSessao.setBit(409, c.permissao410);
        abre();
        filtrosValidos();
        tecla(Qt::Key_F4);
        ASSERT_TRUE(resultado().Active());
        auto *g = W<DBGrid>("Gridprodutos");
        ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-BR-M"_s));
        const int linha = resultado().RecNo() - 1;
        auto editavel = [g, linha](const char *campo) {
            return bool(g->model()->flags(g->model()->index(linha, g->ColumnIndex(QString::fromLatin1(campo))))
                        & Qt::ItemIsEditable);
        };
        EXPECT_TRUE(editavel("SUGCOM"));
        EXPECT_EQ(editavel("PRECOM"), c.precoEditavel);
        EXPECT_FALSE(editavel("QTDEST"));
        const QColor botao = QApplication::palette().color(QPalette::Button);
        EXPECT_EQ(g->CellColors(linha, g->ColumnIndex(u"QTDEST"_s), false).background, botao);
        EXPECT_NE(g->CellColors(linha, g->ColumnIndex(u"SUGCOM"_s), false).background, botao);
        EXPECT_EQ(g->CellText(linha, g->ColumnIndex(u"SUGCOM"_s)), u"3,0000"_s);
        EXPECT_EQ(g->CellText(linha, g->ColumnIndex(u"PRECOM"_s)), u"18,5000"_s);
        frm->hide();
    }
    PermissoesSessao.setBit(409, true);

    // the quantity typed into the grid stays in the cache
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    auto *g = W<DBGrid>("Gridprodutos");
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-PT-G"_s));
    const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(u"SUGCOM"_s));
    g->setFocus();
    g->setCurrentIndex(i);
    g->edit(i);
    auto *e = g->findChild<QLineEdit *>();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, u"7"_s);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    if (resultado().Editing())
        resultado().Post();
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-PT-G"_s));
    EXPECT_DOUBLE_EQ(resultado().FieldByName(u"SUGCOM"_s).AsFloat(), 7);

    QTest::mouseClick(W<QToolButton>("btFiltrar"), Qt::LeftButton);
    QStringList comSugestao;
    for (resultado().First(); !resultado().Eof(); resultado().Next())
        comSugestao << resultado().FieldByName(u"REFPRO"_s).AsString();
    EXPECT_EQ(comSugestao, (QStringList{u"CAM100-BR-M"_s, u"CAM100-PT-G"_s}));
    QTest::mouseClick(W<QToolButton>("btFiltrar"), Qt::LeftButton);
    EXPECT_EQ(resultado().RecordCount(), 7);

    QTest::mouseClick(W<QToolButton>("bt_Tracking"), Qt::LeftButton);
    QStringList negrito;
    for (int r = 0; r < resultado().RecordCount(); ++r)
        if (g->CellColors(r, g->ColumnIndex(u"REFPRO"_s), false).bold)
            negrito << g->CellText(r, g->ColumnIndex(u"REFPRO"_s));
    EXPECT_EQ(negrito, (QStringList{u"CAM100-BR-P"_s, u"CAM100-PT-P"_s}));
    SalvaTela(frm.get(), u"sugestao_compra"_s);
    suite->Exec(u"UPDATE tr_sug SET trasig = CASE codtam WHEN 11 THEN 1.5 WHEN 12 THEN -0.75 ELSE trasig END "
                "WHERE codmat = '    1'"_s);
}

// A search without a period evaluates each item from its first movement: the period's start
// and, for an item that never moved, its first movement come back as the empty date, shown as
// nothing under "Data Inicial" and "Data da 1ª Movimentação no Período"; an item that moved
// shows the day.
TEST_F(TelaSugestaoCompra, AnEmptyDateOfTheResultShowsAsNothing)
{
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Active());
    auto *g = W<DBGrid>("Gridprodutos");
    const int inicio = g->ColumnIndex(u"DATAVAINI"_s), movimento = g->ColumnIndex(u"DATINI"_s);
    ASSERT_GE(inicio, 0);
    ASSERT_GE(movimento, 0);
    const QVariant vazia = QDateTime(DiaEmBranco(), QTime(0, 0));
    struct Caso {
        QString referencia;
        bool movimentou;
    };
    for (const Caso &c : {Caso{u"CAM100-BR-G"_s, false}, Caso{u"CAM100-BR-M"_s, true}}) {
        SCOPED_TRACE(c.referencia.toStdString());
        ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, c.referencia));
        const int linha = resultado().RecNo() - 1;
        const Field &primeira = resultado().FieldByName(u"DATINI"_s);
        EXPECT_EQ(resultado().FieldByName(u"DATAVAINI"_s).Value(), vazia);
        EXPECT_EQ(g->CellText(linha, inicio), QString());
        EXPECT_EQ(primeira.Value() == vazia, !c.movimentou);
        EXPECT_EQ(g->CellText(linha, movimento), c.movimentou ? primeira.AsDate().toString(u"dd/MM/yyyy"_s) : QString());
    }
}

// After "Pesquisar" the dialog still fits a 1366 x 768 screen: its window no wider or taller than
// the screen, OK and Cancelar in sight.
TEST_F(TelaSugestaoCompra, AfterASearchTheDialogFitsA1366x768Screen)
{
    abre();
    frm->resize(1366, 700);
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Active());
    QApplication::processEvents();
    const QSize minimo = frm->minimumSizeHint().expandedTo(frm->minimumSize());
    EXPECT_LE(minimo.width(), 1366) << minimo.width() << "x" << minimo.height();
    EXPECT_LE(minimo.height(), 700) << minimo.width() << "x" << minimo.height();
    EXPECT_LE(frm->width(), 1366);
    EXPECT_LE(frm->height(), 700);
    for (const char *botao : {"btOK", "btCancelar"}) {
        const QRect onde(W(botao)->mapTo(frm.get(), QPoint(0, 0)), W(botao)->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), QSize(1366, 700)).contains(onde)) << botao;
    }
    SalvaTela(frm.get(), u"sugestao_compra_1366x768"_s);
}

// ---------------------------------------------------------------- states and keys

// The controls each state enables: filters in the filter state, the result's in the result
// state, nothing while OK works (its first step is seen from inside). Esc cancels a result
// first and closes the dialog from the filter state.
TEST_F(TelaSugestaoCompra, EachStateEnablesItsControlsAndEscGoesBackThenCloses)
{
    const QList<const char *> filtros{"Cmbcomparativo", "btPesquisar", "btLimpar", "edProdutoInicia", "DBComboOrd",
                                      "CheckBoxFil", "CheckBoxGiroEstoque"};
    const QList<const char *> resultadoCtl{"btCancelar", "btOK", "btZoom", "btHistorico", "btFiltrar",
                                           "bt_Tracking", "btEstoque", "chkCadastrado", "Gridprodutos", "spnICM"};
    auto habilitados = [this](const QList<const char *> &nomes) {
        QStringList on;
        for (const char *n : nomes)
            if (W(n)->isEnabled())
                on << QString::fromLatin1(n);
        return on;
    };
    auto todos = [](const QList<const char *> &nomes) {
        QStringList l;
        for (const char *n : nomes)
            l << QString::fromLatin1(n);
        return l;
    };
    abre();
    // filter state
    EXPECT_EQ(habilitados(filtros), todos(filtros));
    EXPECT_EQ(habilitados(resultadoCtl), QStringList{});
    // the fields follow their boxes
    EXPECT_FALSE(W("ComboFil")->isEnabled());
    marca("CheckBoxFil");
    EXPECT_TRUE(W("ComboFil")->isEnabled());
    marca("CheckBoxFil", false);
    filtrosValidos();
    tecla(Qt::Key_F4);
    // result state
    EXPECT_EQ(habilitados(filtros), QStringList{});
    EXPECT_EQ(habilitados(resultadoCtl), todos(resultadoCtl));
    marca("chkCadastrado");
    EXPECT_FALSE(W("spnICM")->isEnabled());
    marca("chkCadastrado", false);
    EXPECT_TRUE(W("spnICM")->isEnabled());
    EXPECT_EQ(W<QSpinBox>("spnICM")->value(), 0);
    // busy: what OK's first step sees
    QStringList noPasso;
    struct Espia : AcoesGravadas {
        std::function<void()> passo;
        void AtualizaUltimoPreco() override { passo(); }
    } espia;
    espia.passo = [&] { noPasso = habilitados(filtros) + habilitados(resultadoCtl); };
    frm->SetAcoes(&espia);
    respostas.Queue(mb::IDYES);
    tecla(Qt::Key_F12);
    EXPECT_EQ(noPasso, QStringList{});
    EXPECT_EQ(espia.chamadas, QStringList{u"InsereItensPedido"_s});
    EXPECT_EQ(mensagens(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
    // Yes: a new search, the filters kept
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
    EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->text(), u"   101"_s);
    frm->SetAcoes(&acoes);
    tecla(Qt::Key_F4);
    ASSERT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Resultado);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
    EXPECT_FALSE(resultado().Active());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(foco(), u"Cmbcomparativo"_s);
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}

// OK's steps that are not part of the program yet say so by name; a failing step leaves the
// dialog painting, its result on screen.
TEST_F(TelaSugestaoCompra, OkStepsNotBuiltYetSaySoAndAFailureKeepsTheResult)
{
    abre();
    frm->SetAcoes(nullptr);
    AcoesSugestao pendentes;
    frm->SetAcoes(&pendentes);
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Active());
    // Enter outside the grid confirms
    W("spnICM")->setFocus();
    tecla(Qt::Key_Return);
    EXPECT_EQ(mensagens(),
              QStringList{u"A operação AtualizaUltimoPreco da sugestão de compra ainda não está disponível."_s});
    EXPECT_TRUE(frm->updatesEnabled());
    EXPECT_FALSE(resultado().ControlsDisabled());
    EXPECT_TRUE(resultado().Active());
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Resultado);
    // No to a new search closes the dialog with OK
    frm->SetAcoes(&acoes);
    respostas.Queue(mb::IDNO);
    QTest::mouseClick(W<QPushButton>("btOK"), Qt::LeftButton);
    EXPECT_EQ(acoes.chamadas, (QStringList{u"AtualizaUltimoPreco"_s, u"InsereItensPedido"_s}));
    EXPECT_EQ(frm->result(), int(QDialog::Accepted));
}

// Ctrl+Left collapses the filter panel, Ctrl+Right restores it; Ctrl+Down and Ctrl+Up the lower one.
TEST_F(TelaSugestaoCompra, CtrlArrowsCollapseAndRestoreThePanels)
{
    abre();
    tecla(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(frm->SplitterFiltros()->Recolhido());
    EXPECT_FALSE(W("pnlFiltros")->isVisible());
    tecla(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(frm->SplitterFiltros()->Recolhido());
    EXPECT_TRUE(W("pnlFiltros")->isVisible());
    tecla(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(frm->SplitterInferior()->Recolhido());
    tecla(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(frm->SplitterInferior()->Recolhido());
}

// ---------------------------------------------------------------- long and failing searches

namespace {

// A routine the suggestion statement calls (the month names), made slow in a schema of its own
// put first on the search path of the dialog's connection: its first call notes the statement
// limit and the join_collapse_limit it runs under in sequences (which no rollback undoes) and
// sleeps a minute, unless it is stopped before.
void RotinaLenta(Connection &c)
{
    c.ExecuteDirect(uR"(CREATE SCHEMA IF NOT EXISTS lento;
CREATE SEQUENCE IF NOT EXISTS lento.limite MINVALUE 0;
CREATE SEQUENCE IF NOT EXISTS lento.juncoes MINVALUE 0;
CREATE SEQUENCE IF NOT EXISTS lento.chamadas;
CREATE OR REPLACE FUNCTION lento.nomemes(p_mes numeric, p_tamanho numeric DEFAULT 0)
RETURNS varchar LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF nextval('lento.chamadas') = 1 THEN
    PERFORM setval('lento.limite', setting::bigint) FROM pg_settings WHERE name = 'statement_timeout';
    PERFORM setval('lento.juncoes', setting::bigint) FROM pg_settings WHERE name = 'join_collapse_limit';
    PERFORM pg_sleep(60);
  END IF;
  RETURN NULL;
END $$;
SET search_path = lento, "LOJARA", public, oracle, pg_catalog)"_s);
}
void SemRotinaLenta(Connection &c)
{
    c.ExecuteDirect(u"SET search_path = \"LOJARA\", public, oracle, pg_catalog; DROP SCHEMA IF EXISTS lento CASCADE"_s);
}

// While the search's statement runs: calls at each turn of the window's events, until one
// returns true, with the search's session shown by the server (another session) waiting in the
// slow routine or for a lock.
class EnquantoPesquisa : public QObject {
public:
    EnquantoPesquisa(int pid, std::function<bool()> passo) : pid_(pid), passo_(std::move(passo))
    {
        observador_.Open(testdb::params(suite->Name()));
        connect(&relogio_, &QTimer::timeout, this, [this] {
            Query q(&observador_);
            q.SQL().SetText(u"SELECT count(*) FROM pg_stat_activity WHERE pid = :PID"
                            " AND wait_event IN ('PgSleep', 'relation')"_s);
            q.ParamByName(u"PID"_s).SetAsInteger(pid_);
            q.Open();
            if (q.Fields(0).AsInteger() > 0 && passo_())
                relogio_.stop();
        });
        relogio_.start(20);
    }

private:
    Connection observador_{u"sugestao_observador"_s};
    int pid_;
    std::function<bool()> passo_;
    QTimer relogio_;
};

} // namespace

// A search the buyer stops while it runs, with Esc or with a click on "Cancelar" as soon as the
// statement is seen running (the click as a test sends it to the button, and as the window
// system delivers it, to the window at the button's place): the window kept painting the
// running search's seconds, the statement ran under the limit of long statements (and, a
// supplier's search, planned with the wider join search), the stop is told and the dialog goes
// back to its filters, the session's own limit and planning back; the next search runs and
// leaves them as they were too.
TEST_F(TelaSugestaoCompra, ARunningSearchStopsWithEscOrCancel)
{
    enum class Como { Esc, Botao, Janela };
    struct Caso {
        const char *nota;
        Como como;
    };
    const Caso casos[] = {{"Esc", Como::Esc}, {"Cancelar", Como::Botao}, {"Cancelar, through the window", Como::Janela}};
    // a window limit the routine's minute outlasts, and a long one it does not
    Connection &geral = suite->Geral();
    ConnectionParams p = testdb::params(suite->Name());
    p.statementTimeoutMs = 20000;
    p.longStatementTimeoutMs = 3600000;
    geral.Close();
    geral.Open(p);
    const auto reabre = qScopeGuard([&] {
        geral.Close();
        geral.Open(testdb::params(suite->Name()));
    });
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nota);
        abre();
        frm->resize(1366, 768);
        filtrosValidos();
        RotinaLenta(geral);
        const auto volta = qScopeGuard([&] { SemRotinaLenta(geral); });
        QStringList andamento;
        bool parou = false;
        EnquantoPesquisa enquanto(geral.BackendPid(), [&] {
            auto *texto = W<QLabel>("searchElapsed");
            andamento << (W<QProgressBar>("searchProgress")->isVisible() && texto->isVisible() ? texto->text() : QString());
            auto *cancelar = W<QPushButton>("btCancelar");
            switch (k.como) {
            case Como::Esc:
                SalvaTela(frm.get(), u"sugestao_compra_pesquisando"_s);
                QTest::keyClick(frm.get(), Qt::Key_Escape);
                break;
            case Como::Botao:
                QTest::mouseClick(cancelar, Qt::LeftButton);
                break;
            case Como::Janela:
                QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, {},
                                  cancelar->mapTo(frm.get(), cancelar->rect().center()));
                break;
            }
            parou = true;
            return true;
        });
        tecla(Qt::Key_F4);
        EXPECT_TRUE(parou);
        ASSERT_FALSE(andamento.isEmpty());
        EXPECT_TRUE(andamento.first().startsWith(u"Pesquisando... "_s)) << andamento.first().toStdString();
        EXPECT_EQ(mensagens(), QStringList{u"A pesquisa foi interrompida."_s});
        EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
        EXPECT_TRUE(frm->isVisible());
        EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());
        EXPECT_FALSE(W<QPushButton>("btCancelar")->isEnabled());
        EXPECT_FALSE(W<QProgressBar>("searchProgress")->isVisible());
        EXPECT_FALSE(resultado().Active());
        EXPECT_EQ(LinhasSql(geral, u"SELECT last_value FROM lento.limite"_s).value(0), u"3600000"_s);
        EXPECT_EQ(geral.StatementTimeoutMs(), 20000);
        EXPECT_EQ(LinhasSql(geral, u"SELECT setting FROM pg_settings WHERE name = 'statement_timeout'"_s).value(0),
                  u"20000"_s);
        const QString planejamentoPadrao =
            u"SELECT string_agg(CASE WHEN setting = reset_val THEN 'padrão' ELSE setting END, ' ') FROM pg_settings"
            " WHERE name IN ('join_collapse_limit', 'plan_cache_mode', 'work_mem')"_s;
        EXPECT_EQ(LinhasSql(geral, u"SELECT last_value FROM lento.juncoes"_s).value(0), u"16"_s);
        EXPECT_EQ(LinhasSql(geral, planejamentoPadrao).value(0), u"padrão padrão padrão"_s);
        SemRotinaLenta(geral);
        tecla(Qt::Key_F4);
        EXPECT_EQ(mensagens(), QStringList{});
        EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Resultado);
        EXPECT_EQ(LinhasSql(geral, planejamentoPadrao).value(0), u"padrão padrão padrão"_s);
        frm->hide();
    }
}

// The search works its figures out in a first statement, then runs its own. Another station
// holds the sales summaries the first one reads: a click on "Cancelar" the moment the first one
// is seen waiting stops the search; an Esc or a click once the first one has ended on the server
// (the other station let go), before the window has read its answer, stops it too: the
// search's own statement is never run. Each ends in the stop told and the filters back.
TEST_F(TelaSugestaoCompra, ASearchStopsAtOnceAndBetweenItsTwoStatements)
{
    enum class Quando { AoComecar, EntreAsInstrucoes };
    struct Caso {
        const char *nota;
        Quando quando;
        bool clique;   // else Esc
    };
    const Caso casos[] = {
        {"Cancelar as the figures' statement starts", Quando::AoComecar, true},
        {"Esc between the statements", Quando::EntreAsInstrucoes, false},
        {"Cancelar between the statements", Quando::EntreAsInstrucoes, true},
    };
    // the lock bounds the wait of a stop that goes unheard
    Connection &geral = suite->Geral();
    ConnectionParams p = testdb::params(suite->Name());
    p.lockTimeoutMs = 20000;
    geral.Close();
    geral.Open(p);
    const auto reabre = qScopeGuard([&] {
        geral.Close();
        geral.Open(testdb::params(suite->Name()));
    });
    Connection outra(u"sugestao_resumos"_s), vigia(u"sugestao_vigia"_s);
    outra.Open(testdb::params(suite->Name()));
    vigia.Open(testdb::params(suite->Name()));
    const int pid = geral.BackendPid();
    const auto ocioso = [&] {
        return LinhasSql(vigia, u"SELECT state FROM pg_stat_activity WHERE pid = %1"_s.arg(pid)).value(0) == u"idle"_s;
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nota);
        abre();
        filtrosValidos();
        outra.StartTransaction();
        outra.ExecuteDirect(u"LOCK TABLE tr_mov IN ACCESS EXCLUSIVE MODE"_s);
        const auto solta = qScopeGuard([&] {
            if (outra.InTransaction())
                outra.Rollback();
        });
        bool parou = false;
        EnquantoPesquisa enquanto(pid, [&] {
            if (k.quando == Quando::EntreAsInstrucoes) {
                outra.Rollback();
                while (!ocioso()) {
                }
            }
            if (k.clique)
                QTest::mouseClick(W<QPushButton>("btCancelar"), Qt::LeftButton);
            else
                QTest::keyClick(frm.get(), Qt::Key_Escape);
            parou = true;
            return true;
        });
        tecla(Qt::Key_F4);
        EXPECT_TRUE(parou);
        EXPECT_EQ(mensagens(), QStringList{u"A pesquisa foi interrompida."_s});
        EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
        EXPECT_FALSE(resultado().Active());
        EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());
        frm->hide();
    }
}

// With the limit of long statements lowered, a search that waits past it (another station
// holds the suggestion statistics locked) shows its progress while it waits and stops with our
// message; the dialog stays in the filter state and searches again once the lock is gone.
TEST_F(TelaSugestaoCompra, ASearchPastTheStatementLimitStopsWithAMessage)
{
    Connection &geral = suite->Geral();
    ConnectionParams p = testdb::params(suite->Name());
    p.longStatementTimeoutMs = 1500;
    p.lockTimeoutMs = 0;
    geral.Close();
    geral.Open(p);
    const auto volta = qScopeGuard([&] {
        geral.Close();
        geral.Open(testdb::params(suite->Name()));
    });
    Connection outra(u"sugestao_trava"_s);
    outra.Open(testdb::params(suite->Name()));
    abre();
    filtrosValidos();
    outra.StartTransaction();
    outra.ExecuteDirect(u"LOCK TABLE tr_sug IN ACCESS EXCLUSIVE MODE"_s);
    bool andamento = false;
    EnquantoPesquisa enquanto(geral.BackendPid(), [&] {
        andamento = W<QProgressBar>("searchProgress")->isVisible();
        return true;
    });
    tecla(Qt::Key_F4);
    EXPECT_EQ(mensagens(), QStringList{sugcom::TextoTempoEsgotado(1500)});
    EXPECT_TRUE(andamento);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
    EXPECT_TRUE(W<QPushButton>("btPesquisar")->isEnabled());
    EXPECT_FALSE(resultado().Active());
    outra.Rollback();
    // the search that must succeed runs under the default limit of long statements: under the
    // short one it would fail on a loaded machine, which says nothing of the search
    p.longStatementTimeoutMs = testdb::params(suite->Name()).longStatementTimeoutMs;
    geral.SetParams(p);
    tecla(Qt::Key_F4);
    EXPECT_EQ(mensagens(), QStringList{});
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Resultado);
}

// A statement the server refuses is told in Portuguese after "Erro ao efetuar pesquisa.",
// never with the server's English text.
TEST_F(TelaSugestaoCompra, AFailingStatementIsToldInPortuguese)
{
    abre();
    filtrosValidos();
    suite->Exec(u"ALTER TABLE tr_sug RENAME TO tr_sug_fora"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"ALTER TABLE tr_sug_fora RENAME TO tr_sug"_s); });
    tecla(Qt::Key_F4);
    const QStringList vistas = mensagens();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_EQ(vistas.at(0), sugcom::kErroPesquisa + sugcom::TextoErroBanco(u"42P01"_s));
    EXPECT_FALSE(vistas.at(0).contains(u"does not exist"_s));
    EXPECT_EQ(frm->EstadoAtual(), TFrmsugcom::Estado::Filtro);
}

// ---------------------------------------------------------------- views of a row

// The history opened from a row shows that row's item, created anew and freed, the hand-over
// cleared afterwards.
TEST_F(TelaSugestaoCompra, TheHistoryShowsTheRowsItem)
{
    RegistraFormularioHistoricoProduto();
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"TEN600-U"_s));
    QString referencia, descricao;
    int aberturas = 0;
    aoAbrir = [&](QDialog &d) {
        ++aberturas;
        d.show();
        QApplication::processEvents();
        if (auto *h = d.findChild<TFrmhispro *>()) {
            referencia = h->findChild<QLineEdit *>(u"ComboCodRef"_s)->text();
            descricao = h->findChild<QLineEdit *>(u"edDesmat"_s)->text();
        }
        d.hide();
    };
    QTest::mouseClick(W<QToolButton>("btHistorico"), Qt::LeftButton);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(referencia, u"TEN600-U"_s);
    EXPECT_EQ(descricao, resultado().FieldByName(u"DESMAT"_s).AsString());
    EXPECT_EQ(ReferenciaHistorico(), QString());
    EXPECT_EQ(frm->findChild<TFrmhispro *>(), nullptr);
}

// The stock position of the current row: one column triple per stock table, footers that
// equal the sums of every branch's rows (cursor kept), rebuilt when the row changes.
TEST_F(TelaSugestaoCompra, TheStockPositionSumsEverySubStock)
{
    suite->Exec(u"UPDATE tt_sal s SET qtdest = v.q, reserv = v.r "
                "  FROM (VALUES ('001', 0, 10, 1), ('002', 0, 5.5, 0), ('001', 1, 3, 0), ('002', 1, 0, 0), "
                "               ('001', 2, 0, 0), ('002', 2, 1.25, 0.25)) v(codfil, codmul, q, r), tt_gra g "
                " WHERE g.refpro = 'CAM100-BR-M' AND s.filmat = g.filmat AND s.codmat = g.codmat "
                "   AND s.codcor = g.codcor AND s.codtam = g.codtam AND s.codfil = v.codfil AND s.codmul = v.codmul"_s);
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-BR-M"_s));
    QTest::mouseClick(W<QToolButton>("btEstoque"), Qt::LeftButton);
    auto *g = W<DBGrid>("grdSaldo");
    ASSERT_TRUE(g->isVisible());
    // the tables in their query's order, each with its own triple
    QStringList colunas;
    for (const GridColumn &c : g->Columns())
        if (c.fieldName.startsWith(u"QTD"_s) && c.fieldName != u"QTDPED"_s)
            colunas << c.fieldName + u"/"_s + c.group;
    QStringList esperadas;
    int n = 0;
    for (const QString &linha : LinhasSql(suite->Geral(), u"SELECT desmul FROM td_mul"_s))
        esperadas << u"QTD%1/"_s.arg(++n) + linha;
    EXPECT_EQ(colunas, esperadas);
    EXPECT_EQ(g->Columns().size(), 4 + 3 * n + 11);
    // the sums by hand, per table code
    const QStringList codigos = LinhasSql(suite->Geral(), u"SELECT codtab FROM td_mul"_s);
    const QMap<QString, QString> quantidade{{u"0"_s, u"15,50"_s}, {u"1"_s, u"3,00"_s}, {u"2"_s, u"1,25"_s}};
    const QMap<QString, QString> saldoReal{{u"0"_s, u"14,50"_s}, {u"1"_s, u"3,00"_s}, {u"2"_s, u"1,00"_s}};
    for (int i = 0; i < codigos.size(); ++i) {
        EXPECT_EQ(g->FooterValue(u"QTD%1"_s.arg(i + 1)), quantidade.value(codigos.at(i))) << i;
        EXPECT_EQ(g->FooterValue(u"SLD%1"_s.arg(i + 1)), saldoReal.value(codigos.at(i))) << i;
    }
    EXPECT_EQ(dm->qrDin_saldo->RecNo(), 1);
    SalvaTela(frm.get(), u"sugestao_compra_estoque"_s);
    // another row rebuilds it
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"TEN600-U"_s));
    QApplication::processEvents();
    EXPECT_EQ(g->FooterValue(u"QTD1"_s).isEmpty(), false);
    EXPECT_NE(g->FooterValue(u"QTD%1"_s.arg(codigos.indexOf(u"0"_s) + 1)), u"15,50"_s);
    QTest::mouseClick(W<QToolButton>("btEstoque"), Qt::LeftButton);
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(dm->qrDin_saldo->Active());
}

// The detail strip lists the current row's texts in place of their columns, and follows the row.
TEST_F(TelaSugestaoCompra, TheZoomStripShowsTheCurrentRow)
{
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-PT-M"_s));
    auto *g = W<DBGrid>("Gridprodutos");
    QTest::mouseClick(W<QToolButton>("btZoom"), Qt::LeftButton);
    EXPECT_TRUE(W("pnlZoom")->isVisible());
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndex(u"DESMAT"_s)));
    EXPECT_EQ(W<QToolButton>("btZoom")->toolTip(), u"Desativa exibição detalhada"_s);
    EXPECT_EQ(W<QLineEdit>("edZoomDivisao")->text(), resultado().FieldByName(u"ITEDIV"_s).AsString());
    EXPECT_EQ(W<QLineEdit>("edZoomSubdivisao")->text(), u"M"_s);
    ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, u"CAM100-PT-G"_s));
    EXPECT_EQ(W<QLineEdit>("edZoomSubdivisao")->text(), u"G"_s);
    QTest::mouseClick(W<QToolButton>("btZoom"), Qt::LeftButton);
    EXPECT_FALSE(W("pnlZoom")->isVisible());
    EXPECT_FALSE(g->isColumnHidden(g->ColumnIndex(u"DESMAT"_s)));
    EXPECT_EQ(W<QToolButton>("btZoom")->toolTip(), u"Ativa exibição detalhada"_s);
}

// Unticking a filter's box clears and locks its fields; a supplier code typed is looked up
// (right-aligned) and named; a classification typed is found and described; clicking a class
// label toggles its box.
TEST_F(TelaSugestaoCompra, FilterBoxesLookupsAndClassLabels)
{
    Tfrmlccla localizaClasse;
    abre();
    marca("CheckBoxFornecedor");
    escolheValor("edFornecedorFil", u"001"_s);
    digita("ComboDlgFornecedor", u"102"_s);
    tecla(Qt::Key_Tab);
    EXPECT_EQ(W<QLineEdit>("ComboDlgFornecedor")->text(), u"   102"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMFOR")->text(),
              LinhasSql(suite->Geral(), u"SELECT nomcli FROM tv_for WHERE filpar = '001' AND codpar = '   102'"_s).value(0));
    marca("ck_Classe");
    escolheValor("cbFilcla", u"001"_s);
    digita("cbdSeqcla", u"2"_s);
    tecla(Qt::Key_Tab);
    EXPECT_EQ(W<QLineEdit>("cbdSeqcla")->text(), u"         2"_s);
    EXPECT_EQ(W<QLineEdit>("edDescla")->text(), u"Calçados Esportivos"_s);
    struct Caso {
        const char *caixa;
        QStringList vazios;   // line edits emptied
        QStringList combos;   // combos without a choice
    };
    marca("CBOrdemFornecedor");
    digita("edOrdFornecedor_de", u"3"_s);
    marca("CheckBoxGiroEstoque");
    W<QSpinBox>("seMeses")->setValue(4);
    const QList<Caso> casos{
        {"CheckBoxFornecedor", {u"ComboDlgFornecedor"_s, u"DBNOMFOR"_s}, {u"edFornecedorFil"_s}},
        {"ck_Classe", {u"cbdSeqcla"_s, u"edDescla"_s}, {u"cbFilcla"_s}},
    };
    for (const Caso &c : casos) {
        marca(c.caixa, false);
        for (const QString &v : c.vazios) {
            EXPECT_EQ(frm->findChild<QLineEdit *>(v)->text(), QString()) << c.caixa;
            if (!v.startsWith(u"DB"_s) && v != u"edDescla"_s)
                EXPECT_FALSE(frm->findChild<QLineEdit *>(v)->isEnabled()) << c.caixa;
        }
        for (const QString &v : c.combos)
            EXPECT_EQ(frm->findChild<QComboBox *>(v)->currentIndex(), -1) << c.caixa;
    }
    marca("CBOrdemFornecedor", false);
    EXPECT_EQ(W<QLineEdit>("edOrdFornecedor_de")->text(), u"0"_s);
    marca("CheckBoxGiroEstoque", false);
    EXPECT_EQ(W<QSpinBox>("seMeses")->value(), -1);
    EXPECT_FALSE(W("seMeses")->isEnabled());
    // the first class level has a name in the demo's configuration, the others none
    auto *rotulo = W<QLabel>("DBTextClass1");
    EXPECT_TRUE(W("CheckBoxClasse1")->isEnabled());
    EXPECT_FALSE(W("CheckBoxClasse2")->isEnabled());
    W(("PCTipo"))->setFocus();
    W<QTabWidget>("PCTipo")->setCurrentIndex(1);
    QTest::mouseClick(rotulo, Qt::LeftButton);
    EXPECT_TRUE(W<QCheckBox>("CheckBoxClasse1")->isChecked());
    EXPECT_TRUE(W("ComboClasse1")->isEnabled());
    QTest::mouseClick(W<QLabel>("DBTextClass2"), Qt::LeftButton);
    EXPECT_FALSE(W<QCheckBox>("CheckBoxClasse2")->isChecked());
}

// The producer filter on its own: a producer's code typed is right-aligned and named without a
// window; an unknown code (also one holding an apostrophe) opens the producer look-up with the
// typed key and, cancelled there, leaves no name; the "..." button opens it with no key, and the
// producer chosen there fills the branch, the code and the name.
TEST_F(TelaSugestaoCompra, TheProducerIsLookedUpByItsCode)
{
    Localizadores &loc = LocalizadoresPrograma();
    const auto instalado = loc.LocalizaProdutor;
    ASSERT_TRUE(instalado);
    const auto volta = qScopeGuard([&loc, instalado] { loc.LocalizaProdutor = instalado; });
    QStringList chaves;
    loc.LocalizaProdutor = [&chaves, instalado](QString &fil, QString &cod) {
        chaves << fil + u"/"_s + cod;
        return instalado(fil, cod);
    };
    QStringList janelas;
    aoAbrir = [&janelas](QDialog &d) { janelas << d.windowTitle(); };
    const QString nome101 =
        LinhasSql(suite->Geral(), u"SELECT nomcli FROM tv_mar WHERE filcli = '001' AND codcli = '   101'"_s).value(0);
    ASSERT_FALSE(nome101.isEmpty());
    abre();
    W<QTabWidget>("PCTipo")->setCurrentIndex(1);
    marca("CheckBoxMarca");
    escolheValor("edMarcaFil", u"001"_s);
    struct Caso {
        const char *nota;
        QString digitado, codigo, nome;
        QStringList chaves, janelas;
    };
    const QString pesquisa = u"Pesquisa Produtor"_s;
    const QList<Caso> casos{
        {"a producer's code", u"101"_s, u"   101"_s, nome101, {u"001/   101"_s}, {}},
        {"an unknown code", u"999"_s, u"999"_s, QString(), {u"001/   999"_s}, {pesquisa}},
        {"an apostrophe in the code", u"1'1"_s, u"1'1"_s, QString(), {u"001/   1'1"_s}, {pesquisa}},
        {"the code cleared", QString(), QString(), QString(), {}, {}},
    };
    for (const Caso &c : casos) {
        chaves.clear();
        janelas.clear();
        digita("ComboDlgMarca", c.digitado);
        tecla(Qt::Key_Tab);
        EXPECT_EQ(W<QLineEdit>("ComboDlgMarca")->text(), c.codigo) << c.nota;
        EXPECT_EQ(W<QLineEdit>("DBNOMMAR")->text(), c.nome) << c.nota;
        EXPECT_EQ(chaves, c.chaves) << c.nota;
        EXPECT_EQ(janelas, c.janelas) << c.nota;
        EXPECT_TRUE(mensagens().isEmpty()) << c.nota;
    }

    chaves.clear();
    janelas.clear();
    QTest::mouseClick(W<QToolButton>("btComboDlgMarca"), Qt::LeftButton);
    EXPECT_EQ(chaves, QStringList{u"/"_s});
    EXPECT_EQ(janelas, QStringList{pesquisa});

    loc.LocalizaProdutor = [](QString &fil, QString &cod) {
        fil = u"001"_s;
        cod = u"   101"_s;
        return true;
    };
    escolheValor("edMarcaFil", u"002"_s);
    QTest::mouseClick(W<QToolButton>("btComboDlgMarca"), Qt::LeftButton);
    EXPECT_EQ(W<QComboBox>("edMarcaFil")->currentData().toString(), u"001"_s);
    EXPECT_EQ(W<QLineEdit>("ComboDlgMarca")->text(), u"   101"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMMAR")->text(), nome101);
}

// Texts typed with an apostrophe reach the search as values: it runs without a database error
// and keeps exactly the products that hold the text (a classification sequence, a product name
// beginning with it, a name containing it).
TEST_F(TelaSugestaoCompra, AnApostropheInATypedFilterIsSearchedAsTyped)
{
    Tfrmlccla localizaClasse;
    suite->Exec(u"INSERT INTO tt_cla (codfil, sequen, descla, codext, signat) "
                u"VALUES ('001', '      D''02', 'Linha D''Água', 'LD-02', 0)"_s);
    const QString antigo = LinhasSql(suite->Geral(),
                                     u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '    1'"_s).value(0);
    ASSERT_FALSE(antigo.isEmpty());
    suite->Exec(u"UPDATE tt_pro SET filcla = '001', seqcla = '      D''02', desmat = 'D''ÁGUA CAMISETA' "
                u"WHERE filmat = '001' AND codmat = '    1'"_s);
    const auto volta = qScopeGuard([antigo] {
        suite->Exec(u"UPDATE tt_pro SET filcla = NULL, seqcla = NULL, desmat = '%1' "
                    u"WHERE filmat = '001' AND codmat = '    1'"_s.arg(QString(antigo).replace(u'\'', u"''"_s)));
        suite->Exec(u"DELETE FROM tt_cla WHERE codfil = '001' AND sequen = '      D''02'"_s);
    });
    const QStringList esperadas = LinhasSql(
        suite->Geral(), u"SELECT DISTINCT refpro FROM tt_gra WHERE filmat = '001' AND codmat = '    1' ORDER BY 1"_s);
    ASSERT_FALSE(esperadas.isEmpty());
    using T = TelaSugestaoCompra;
    struct Caso {
        const char *nota;
        std::function<void(T &)> filtra;
    };
    const QList<Caso> casos{
        {"classification sequence",
         [](T &t) {
             t.marca("ck_Classe");
             t.escolheValor("cbFilcla", u"001"_s);
             t.digita("cbdSeqcla", u"D'02"_s);
             t.tecla(Qt::Key_Tab);
             EXPECT_EQ(t.W<QLineEdit>("cbdSeqcla")->text(), u"      D'02"_s);
             EXPECT_EQ(t.W<QLineEdit>("edDescla")->text(), u"Linha D'Água"_s);
         }},
        {"name beginning with", [](T &t) { t.digita("edProdutoInicia", u"D'ÁG"_s); }},
        {"name containing", [](T &t) { t.digita("edProdutoCom", u"'ÁGUA CAM"_s); }},
    };
    for (const Caso &c : casos) {
        abre();
        filtrosValidos();
        W<QTabWidget>("PCTipo")->setCurrentIndex(1);
        c.filtra(*this);
        tecla(Qt::Key_F4);
        EXPECT_TRUE(mensagens().isEmpty()) << c.nota;
        ASSERT_TRUE(resultado().Active()) << c.nota;
        QStringList achadas;
        for (resultado().First(); !resultado().Eof(); resultado().Next())
            if (!achadas.contains(resultado().FieldByName(u"REFPRO"_s).AsString().trimmed()))
                achadas << resultado().FieldByName(u"REFPRO"_s).AsString().trimmed();
        achadas.sort();
        EXPECT_FALSE(achadas.isEmpty()) << c.nota;
        for (const QString &r : achadas)
            EXPECT_TRUE(esperadas.contains(r)) << c.nota << " " << r.toStdString();
        const QString texto = resultado().SQL().Text();
        EXPECT_FALSE(texto.contains(u"D'02"_s) || texto.contains(u"ÁG"_s)) << c.nota;
        frm->close();
        frm.reset();
        dm.reset();
        IniFile(ArquivoIni()).EraseSection(kSecao);
    }
}

// A column switched off in the column chooser stays off at the next search, after the dialog
// was closed (which saves the chooser and closes the queries).
TEST_F(TelaSugestaoCompra, TheColumnChooserIsKeptAcrossClosing)
{
    abre();
    filtrosValidos();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Active());
    QAction *saldo = nullptr;
    for (QAction *a : frm->MenuColunas()->actions())
        if (a->objectName().mid(2).toUpper() == u"QTDEST"_s)
            saldo = a;
    ASSERT_NE(saldo, nullptr);
    ASSERT_TRUE(saldo->isChecked());
    saldo->trigger();
    auto *g = W<DBGrid>("Gridprodutos");
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndex(u"QTDEST"_s)));
    frm->close();
    EXPECT_FALSE(resultado().Active());
    EXPECT_FALSE(dm->CFG->Active());
    abre();
    tecla(Qt::Key_F4);
    ASSERT_TRUE(resultado().Active());
    g = W<DBGrid>("Gridprodutos");
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndex(u"QTDEST"_s)));
    EXPECT_FALSE(g->isColumnHidden(g->ColumnIndex(u"SALREA"_s)));
}
