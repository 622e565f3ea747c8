// The image holder, the about box and the stand-ins of the screens not built yet.
#include "shell/ljfdummy.h"

#include "ambiente_shell.h"
#include "documents/documents_forms.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljuversao.h"
#include "platform/data/query.h"
#include "platform/widgets/imagelist.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfsobre.h"
#include "shell/ljsubstitutos.h"
#include "logistics/logistics_forms.h"
#include "shipping/shipping_forms.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QRgb>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Compares exact channel values, so (120,120,120) passes and (120,121,120) fails. Pixels with
// alpha 0 are skipped because their colour isn't seen. An empty or fully transparent picture
// therefore passes, which is why the caller first asserts that the picture isn't null.
bool cinza(const QPixmap &imagem)
{
    const QImage i = imagem.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x) {
            const QRgb p = i.pixel(x, y);
            if (qAlpha(p) && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
                return false;
        }
    return true;
}
} // namespace

TEST(ImagensCompartilhadas, ListasPorTamanhoECorComUmaImagemParaCadaNumero)
{
    TDUMMY dummy;
    // The list is held by reference, not copied, so the entries are usable only while dummy lives
    // and their addresses can be compared with what the lookup by name returns.
    struct Lista {
        const TImageList &lista;
        QString nome;
        int tamanho;
        bool cinza;
    };
    const Lista listas[] = {
        {dummy.img_forms_cor_16(), u"img_forms_cor_16"_s, 16, false},
        {dummy.img_forms_cinza_16(), u"img_forms_cinza_16"_s, 16, true},
        {dummy.img_forms_cor_24(), u"img_forms_cor_24"_s, 24, false},
        {dummy.img_principais_cor_16(), u"img_principais_cor_16"_s, 16, false},
        {dummy.img_principais_cor_24(), u"img_principais_cor_24"_s, 24, false},
        {dummy.img_principais_cinza_24(), u"img_principais_cinza_24"_s, 24, true},
        {dummy.imgQuente(), u"imgQuente"_s, 16, false},
        {dummy.imgFrio(), u"imgFrio"_s, 16, true},
    };
    for (const Lista &l : listas) {
        EXPECT_EQ(l.lista.Nome(), l.nome);
        // Compares addresses: the lookup by name must hand out the same list object as the
        // accessor.
        EXPECT_EQ(dummy.Lista(l.nome), &l.lista);
        // every number has a picture of the list's size, also one without a theme icon
        for (const int indice : {0, 9, 33, 50, 71, 98, 100, 8, 47}) {
            // The numbers mix ones with a theme icon, such as 33 and 50, with 8, which the table
            // of the next test maps to no icon. A list must still deliver a picture for it.
            const QPixmap imagem = l.lista.Imagem(indice);
            ASSERT_FALSE(imagem.isNull()) << qPrintable(l.nome) << " " << indice;
            EXPECT_EQ(imagem.width(), l.tamanho) << qPrintable(l.nome) << " " << indice;
            EXPECT_EQ(imagem.height(), l.tamanho) << qPrintable(l.nome) << " " << indice;
            // Only the grey lists are checked for colour; a coloured list isn't required to
            // contain a coloured pixel.
            if (l.cinza)
                EXPECT_TRUE(cinza(imagem)) << qPrintable(l.nome) << " " << indice;
        }
    }
}

TEST(ImagensCompartilhadas, UmaTabelaDeNumerosParaOsIconesDoTema)
{
    TDUMMY dummy;
    struct Caso {
        TabelaImagens tabela;
        int numero;
        QString icone;
    };
    // An empty icon name is an expected result too: number 8 has no icon in the table, and
    // NomeIconeImagem must answer that with an empty string.
    const Caso casos[] = {
        {TabelaImagens::Formularios, 49, u"document-new"_s},       // new
        {TabelaImagens::Formularios, 33, u"document-print"_s},     // print
        {TabelaImagens::Formularios, 50, u"dialog-ok"_s},          // OK, delivered
        {TabelaImagens::Formularios, 9, u"edit-delete"_s},         // deactivate
        {TabelaImagens::Formularios, 71, u"application-exit"_s},   // exit
        {TabelaImagens::Formularios, 98, u"document-properties"_s}, // grid button
        {TabelaImagens::Formularios, 8, QString()},                // no picture of that number
        {TabelaImagens::Principais, 46, u"package-x-generic"_s},   // products
        {TabelaImagens::Principais, 81, u"configure"_s},           // customise
    };
    for (const Caso &c : casos)
        EXPECT_EQ(NomeIconeImagem(c.tabela, c.numero), c.icone) << c.numero;
    // the grids' and form helpers' pictures come from the same table: a row in use is "delivered"
    // (50), a deactivated one "deactivate" (9)
    EXPECT_EQ(SharedImages::Active, 50);
    EXPECT_EQ(SharedImages::Inactive, 9);
    EXPECT_EQ(SharedImages::IconName(SharedImages::Active), u"dialog-ok"_s);
    EXPECT_EQ(SharedImages::IconName(SharedImages::Inactive), u"edit-delete"_s);
    // The shared helper and the 16 pixel list must give the same pixels for number 33. Both are
    // turned into QImage because QPixmap has no comparison by content.
    EXPECT_EQ(SharedImages::Picture(33, 16).toImage(), dummy.img_forms_cor_16().Imagem(33).toImage());
}

// The tests of this group share one database suite, built before the first of them and deleted
// after the last. A test must leave nothing in it that another one would trip over.
class ImagensDadosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"imagens_dados"_s); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    static DatabaseSuite *suite;
};
DatabaseSuite *ImagensDadosTest::suite = nullptr;

TEST_F(ImagensDadosTest, ConsultasDoRodapeNaConexaoDaSessao)
{
    TDUMMY dummy;
    // Creating a TDUMMY must also set the global DUMMY to it. An ASSERT, as the rest of the test
    // is about that shared instance.
    ASSERT_EQ(DUMMY, &dummy);
    EXPECT_EQ(dummy.IDFCFG().GetConnection(), &suite->Db());
    EXPECT_EQ(dummy.qrFiltros().GetConnection(), &suite->Db());
    EXPECT_EQ(dummy.dsIDFCFG(), &dummy.IDFCFG());
    // The statement selects constants without a FROM, so it gives one row whatever tables the
    // database has.
    dummy.IDFCFG().SQL().SetText(u"SELECT '5.6' AS VERSAO, 'LOJA' AS NOMEMP, '001' AS CODFIL"_s);
    dummy.IDFCFG().Open();
    EXPECT_EQ(dummy.IDFCFG().FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    // Closing the form has to close the footer's query as well; the query was opened just above,
    // so the check below can't pass by default.
    dummy.FormClose();
    EXPECT_FALSE(dummy.IDFCFG().Active());
}

// ---------------------------------------------------------------- about box

TEST(Sobre, TextosEEnderecoDoFabricante)
{
    AmbienteShell ambiente;
    // The address and the maker's name are set before the box is built, since its labels are
    // compared with them below.
    ambiente.Configura(u"Sobre/Site"_s, u"https://fabricante.example/lojara"_s);
    ambiente.Configura(u"Sobre/Fabricante"_s, u"Fabricante de Teste"_s);
    QString aberto;
    // The hook takes the place of opening a browser and writes to a local variable by reference.
    // It is set on the class, not on one box, so it has to be removed before this test returns.
    TfrmSobre::DefineAbreEndereco([&](const QString &endereco) { aberto = endereco; });
    TfrmSobre sobre;
    sobre.show();
    auto texto = [&](const char *nome) { return sobre.findChild<QLabel *>(QString::fromLatin1(nome))->text(); };
    EXPECT_EQ(sobre.windowTitle(), u"Sobre o Lojara Delivery"_s);
    EXPECT_EQ(texto("lbSistema"), u"O \"Lojara Delivery\""_s);
    EXPECT_EQ(texto("Version"), u"Versão: "_s + TagVersao);
    EXPECT_EQ(texto("Comments"), u"é um sistema para Automação Comercial"_s);
    EXPECT_EQ(texto("Label1"), u"Visite a nossa página: "_s);
    EXPECT_EQ(texto("Label2"), u"Clique         para sair ou pressione a tecla Esc."_s);
    EXPECT_EQ(texto("lb_Aqui"), u"aqui"_s);
    EXPECT_EQ(texto("ProductName"), u"Fabricante de Teste"_s);
    EXPECT_EQ(texto("lb_Link"), u"https://fabricante.example/lojara"_s);

    // Clicking the address opens it and leaves the box up; Esc, and later the click on "aqui", are
    // what close it.
    QTest::mouseClick(sobre.findChild<QLabel *>(u"lb_Link"_s), Qt::LeftButton);
    EXPECT_EQ(aberto, u"https://fabricante.example/lojara"_s);
    EXPECT_TRUE(sobre.isVisible());
    QTest::keyClick(&sobre, Qt::Key_Escape);
    EXPECT_FALSE(sobre.isVisible());

    sobre.show();
    QTest::mouseClick(sobre.findChild<QLabel *>(u"lb_Aqui"_s), Qt::LeftButton);
    EXPECT_FALSE(sobre.isVisible());
    TfrmSobre::DefineAbreEndereco(nullptr);
}

// ---------------------------------------------------------------- stand-ins

TEST(Substitutos, TelaAindaNaoDisponivelGuardaOsValoresRecebidos)
{
    // the screens an earlier test of this program registered for real are stand-ins again here,
    // as in a program whose subsystems registered none of them
    for (const TelaPorNome &tela : TelasPorNome()) {
        // Class and component names are read as Latin-1, but the caption as UTF-8 because it can
        // hold accented letters.
        const QString classe = QString::fromLatin1(tela.classe), componente = QString::fromLatin1(tela.componente);
        const QString titulo = QString::fromUtf8(tela.titulo);
        if (FormularioRegistrado(componente))
            RegistraFormulario(componente, [classe, componente, titulo](QWidget *parent) {
                return new TTelaSubstituta(classe, componente, titulo, parent);
            });
    }
    // a screen a subsystem registered (here a test one in place of the label screen) is kept
    RegistraFormulario(u"frmEtiquetasProd"_s, [](QWidget *parent) {
        auto *w = new QWidget(parent);
        w->setObjectName(u"frmEtiquetasProd"_s);
        return w;
    });
    // Must run after the test's own label screen was registered: the point is that it fills gaps
    // and doesn't replace a screen already there.
    RegistraTelasSubstitutas();
    // every screen opened by name can be created, with its component name and caption
    for (const TelaPorNome &tela : TelasPorNome()) {
        // The name is passed in lower case on purpose: the lookup must ignore case, while the
        // object created keeps the component name as the table spells it.
        std::unique_ptr<QWidget> w(CriaFormulario(QString::fromLatin1(tela.componente).toLower()));
        ASSERT_NE(w, nullptr) << tela.componente;
        EXPECT_EQ(w->objectName(), QString::fromLatin1(tela.componente));
        if (EhSubstituto(w.get())) {
            EXPECT_EQ(NomeClasseObjeto(w.get()), QString::fromLatin1(tela.classe));
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(tela.titulo));
        }
    }
    std::unique_ptr<QWidget> etiquetas(CriaFormulario(u"frmEtiquetasProd"_s));
    EXPECT_FALSE(EhSubstituto(etiquetas.get()));
    RegisterShippingForms();
    RegisterLogisticsForms();
    RegisterDocumentsForms();

    // the caller sets the hand-over values, opens the screen and clears them
    DefineReferenciaHistorico(u"REF-123"_s);
    // The series is "1" padded with blanks to three characters, and the screen must keep the
    // blanks.
    DefineNotaConsulta(u"001"_s, u"1  "_s, u"002"_s, u"000456"_s);
    auto *tela = static_cast<TTelaSubstituta *>(CriaFormulario(u"Frmhispro"_s));
    tela->show();
    // The values are cleared before they are checked, so the checks below pass only if the screen
    // took its own copies while it was being shown.
    DefineReferenciaHistorico(QString());
    DefineNotaConsulta(QString(), QString(), QString(), QString());
    EXPECT_TRUE(tela->Recebidos().exibida);
    EXPECT_EQ(tela->Recebidos().referencia, u"REF-123"_s);
    EXPECT_EQ(tela->Recebidos().notaFilial, u"001"_s);
    EXPECT_EQ(tela->Recebidos().notaSerie, u"1  "_s);
    EXPECT_EQ(tela->Recebidos().notaECF, u"002"_s);
    EXPECT_EQ(tela->Recebidos().notaNumero, u"000456"_s);
    EXPECT_EQ(tela->findChild<QLabel *>(u"lbNaoDisponivel"_s)->text(), kTextoNaoDisponivel);
    tela->close();   // a screen is freed when closed
}

TEST(Substitutos, ModulosEDialogosDoInicio)
{
    // Created by class name, the object is named without the leading T: TDMGeraDistribuicaoEstoque
    // gives DMGeraDistribuicaoEstoque. A module must be a plain QObject, not a widget.
    std::unique_ptr<QObject> modulo(CriaSubstituto(u"TDMGeraDistribuicaoEstoque"_s));
    EXPECT_FALSE(modulo->isWidgetType());
    EXPECT_EQ(modulo->objectName(), u"DMGeraDistribuicaoEstoque"_s);
    EXPECT_EQ(NomeClasseObjeto(modulo.get()), u"TDMGeraDistribuicaoEstoque"_s);

    std::unique_ptr<QObject> dialogo(CriaSubstituto(u"TfrmColetor"_s));
    auto *d = qobject_cast<QDialog *>(dialogo.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), u"frmColetor"_s);
    EXPECT_EQ(d->windowTitle(), u"Coletor de Dados"_s);
    EXPECT_EQ(d->findChild<QLabel *>(u"lbNaoDisponivel"_s)->text(), kTextoNaoDisponivel);
}
