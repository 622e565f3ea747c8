// The product registration screen as a clerk opens it: "Produtos" > "Cadastro" chosen in the main
// window's menu of a demo store that keeps its own lists and custom columns beside the demo's
// products, the program's own screen with nothing replaced, typed keys, and another station
// reading what was stored.
#pragma once
#include "tela_produto.h"

#include "lookups/ljflcpar.h"
#include "platform/widgets/dbcontrols.h"
#include "products/products_forms.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "support/teclado.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

namespace produto {

// What a store keeps beside the demo's products before its clerks register them: the lists the
// product page asks for (classes, season, tax codes, picture groups...), the T-shirt's values
// from them and its state tax for SP; and its own custom columns, one on the product and one on
// the grade items, with their titles.
inline const char *const kCamposDaLoja = R"(
INSERT INTO td_cl2 (codtab, class2, cl2ati) VALUES (1, 'MASCULINO', 'T');
INSERT INTO td_cl3 (codtab, class3, cl3ati) VALUES (1, 'ADULTO', 'T');
INSERT INTO td_cl4 (codtab, class4, cl4ati) VALUES (1, 'ALGODÃO', 'T');
INSERT INTO td_saz (codtab, dessaz, sazati) VALUES (1, 'ANO TODO', 'T');
INSERT INTO td_ipi (codtab, resipi, ipiati) VALUES ('1', '0,00', 'T');
INSERT INTO td_irr (codtab, resirr, irrati) VALUES ('1', '0,00', 'T');
INSERT INTO td_icm (codtab, resicm, icmati) VALUES (18, '18,00', 'T');
INSERT INTO td_fps (codfps, desfps) VALUES (0, 'MERCADORIA PARA REVENDA') ON CONFLICT DO NOTHING;
INSERT INTO td_img (codtab, desimg, imgati, nomimg) VALUES (1, 'VESTUÁRIO', 'T', NULL);
INSERT INTO tt_dom (codtab, codarq, nomcpo, codint, codstr, desdom)
SELECT v.* FROM (VALUES
  (990901, 'PRO', 'SITIPI', NULL, '99', '99 - Outras Saídas'),
  (990902, 'PRO', 'SITPIS', NULL, '01', 'Operação Tributável com Alíquota Básica'),
  (990903, 'PRO', 'SITCOF', NULL, '01', 'Operação Tributável com Alíquota Básica'),
  (990904, 'PRO', 'CLSABC', 1, NULL, 'A'),
  (990905, 'PRO', 'CLSXYZ', 1, NULL, 'X'),
  (990906, 'PRO', 'ESTCHE', 0, NULL, 'NÃO CONTROLA')) AS v(codtab, codarq, nomcpo, codint, codstr, desdom)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom d WHERE d.codarq = v.codarq AND d.nomcpo = v.nomcpo
                   AND (d.codstr = v.codstr OR d.codint = v.codint));
UPDATE tt_pro SET class2 = 1, class3 = 1, class4 = 1, codsaz = 1, clsabc = 1, clsxyz = 1, codfps = 0, codimg = 1,
                  estche = '0', sitipi = '99', sitpis = '01', sitcof = '01', codenq = '999', resipi = '1',
                  resirr = '1', arrtru = 'A', codctr = 1, montar = 'F', brinde = '0', etique = 1, codrgc = 1
 WHERE filmat = '001' AND codmat = '    1';
-- the T-shirt has batches: it uses them; its items are bought and sold by the unit
UPDATE tt_pro SET usalot = 'T' WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_gra SET unidad = 'UN', unifor = 'UN', valcon = 1 WHERE filmat = '001' AND codmat = '    1';
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '    1', 'SP', 0, 18, '0', 'R', 'C');
ALTER TABLE tp_gra ADD COLUMN obsgra varchar(40);
ALTER TABLE tp_pro ADD COLUMN webpro varchar(30);
INSERT INTO tp_lay (codtab, nomcpo, nomusu, descpo, tipcpo, tipfil) VALUES
  ('PGRA', 'OBSGRA', 'Observação', 'Observação do item', 'C', NULL),
  ('PPRO', 'WEBPRO', 'Vitrine', 'Vitrine da loja web', 'C', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO tp_pro (filmat, codmat, webpro) VALUES ('001', '    1', 'VERAO');
INSERT INTO tp_gra (filmat, codmat, codcor, codtam, obsgra) VALUES ('001', '    1', 1, 12, 'MALHA');
)";

// The fixture; a suite of it names its own database (Loja, from its SetUpTestSuite).
class PeloMenu : public ::testing::Test {
protected:
    static void Loja(const QString &nome)
    {
        suite = NovaLoja(nome);
        suite->Exec(QString::fromUtf8(kCamposDaLoja));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        LoginPendente = false;
        PermissoesSessao = QBitArray(1000, true);
        RegistraFormulariosLocalizadores();
        RegisterProductsForms();
        janela = std::make_unique<TfrmMenu>();
        janela->DefineEncerramento([] {});
        janela->resize(1366, 768);
        janela->show();
        QApplication::processEvents();
        janela->Menus()->AplicaLayout();
        janela->Menus()->AplicaPermissoes();
        outra.SetParams(suite->Geral().Params());
        outra.Open();
    }
    void TearDown() override
    {
        if (janela) {
            janela->AreaTrabalho()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        janela.reset();
        outra.Close();
        SetModalRunner(nullptr);
        PermissoesSessao = QBitArray();
        DefineTipoBanco(0);
    }

    // "Produtos" > "Cadastro" clicked; the screen it opened.
    TfrmProduto *AbrePeloMenu()
    {
        auto *item = janela->findChild<QAction *>(u"ProdutosCadastro"_s);
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        EXPECT_EQ(item->text(), u"Cadastro"_s);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        for (QMdiSubWindow *s : janela->AreaTrabalho()->subWindowList())
            if (auto *t = qobject_cast<TfrmProduto *>(s->widget())) {
                tela = t;
                QApplication::setActiveWindow(janela.get());
                return t;
            }
        ADD_FAILURE() << "the product screen did not open";
        return nullptr;
    }
    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // The branch and code typed into the header, the code left with Tab.
    void DigitaCodigo(const QString &codigo)
    {
        auto *filial = W<QComboBox>("EditFilial");
        filial->setFocus();
        filial->setCurrentText(u"001"_s);
        teclado::ApagaEDigita(W<QLineEdit>("EditCodigo"), codigo);
        QApplication::processEvents();
    }
    // A tab clicked on its tab bar.
    void Mostra(const char *paginas, const char *aba)
    {
        auto *p = W<QTabWidget>(paginas);
        QWidget *w = p->findChild<QWidget *>(QString::fromLatin1(aba));
        ASSERT_NE(w, nullptr) << aba;
        ASSERT_TRUE(p->isTabVisible(p->indexOf(w))) << aba;
        QTest::mouseClick(p->tabBar(), Qt::LeftButton, {}, p->tabBar()->tabRect(p->indexOf(w)).center());
        ASSERT_EQ(p->currentWidget(), w) << aba;
    }
    // Text typed into an edit as a user does (accented letters one key at a time), left with Tab.
    static void Escreve(QLineEdit *e, const QString &texto)
    {
        ASSERT_NE(e, nullptr);
        teclado::ApagaEDigita(e, texto);
    }
    // The grade item of that colour and size clicked in the items' grid.
    void ClicaItem(int cor, int tam)
    {
        Mostra("pcGeral", "tsgrade");
        Mostra("pcGrade", "tsItens");
        ClicaItemDaGrade(W<DBGrid>("gdGrade"), cor, tam);
    }
    QString B(const QString &sql) { return Valor(outra, sql); }
    QString Mensagens() const { return respostas.Texts().join(u" | "_s); }

    static inline DatabaseSuite *suite = nullptr;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    std::unique_ptr<TfrmMenu> janela;
    QPointer<TfrmProduto> tela;
    Connection outra{u"OutraEstacaoProduto"_s};
};

} // namespace produto
