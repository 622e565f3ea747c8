// The labels of each scan printed for real: the picking station with label printing switched
// on, the label print installed as the program installs it, the session's printer a folder of
// PDF files read back.
#include "separacao_posto.h"

#include "foundation/ljufnger_ini.h"
#include "shipping/ljfcfgsm.h"
#include "shipping/ljfetqpr.h"
#include "support/print.h"

#include <QDialog>
#include <QPrintDialog>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

class EtiquetasSeparacaoTest : public separacao::PostoSeparacao {
protected:
    static void Configura(bool imprime, const QString &formato)
    {
        IniFile ini(ArquivoIni());
        ini.WriteBool(kSecaoConfig, kChaveImprime, imprime);
        ini.WriteString(kSecaoConfig, kChaveFormato, formato);
    }
    void TearDown() override
    {
        Configura(false, QString());
        PostoSeparacao::TearDown();
    }
    int Rotulos(const QString &pdf, const QString &referencia) { return PrintedPdf(pdf).Text().count(referencia); }

    PrinterFolderFixture impressora;
};

TEST_F(EtiquetasSeparacaoTest, AScanPrintsOneLabelPerUnitAndALayoutThatCannotPrintIsTold)
{
    Pedido(u"91000031"_s, {{u"CAM100-PT-P"_s, 10, 39.90}});
    RegistraFormulariosEtiquetas();
    ASSERT_TRUE(ImprimeEtiquetasProduto);
    int dialogos = 0;
    SetModalRunner([&](QDialog &) {
        ++dialogos;
        return int(QDialog::Rejected);
    });

    Configura(true, u"0"_s);
    Abre();
    AbrePedido(u"91000031"_s);
    Le(u"3XCAM100-PT-P"_s);
    EXPECT_EQ(Titulo(), u"Produto"_s) << Mensagem().toStdString() << " " << Detalhe().toStdString();
    ASSERT_EQ(impressora.Jobs().size(), 1);
    EXPECT_EQ(Rotulos(KeepPrint(impressora.LastJob(), u"etiquetas_separacao"_s), u"CAM100-PT-P"_s), 3);
    EXPECT_EQ(Entregas(u"91000031"_s), QStringList{u"1:A:3:"_s});
    Le(u"CAM100-PT-P"_s);
    ASSERT_EQ(impressora.Jobs().size(), 2);
    EXPECT_EQ(Rotulos(impressora.LastJob(), u"CAM100-PT-P"_s), 1);

    // a layout code the station keeps but the database does not know: no label, the reason
    // shown, the scan counted
    Configura(true, u"77"_s);
    Abre();
    AbrePedido(u"91000031"_s);
    Le(u"2XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"As etiquetas não foram impressas!"_s);
    EXPECT_EQ(Detalhe(), u"Formato de etiqueta 77 não cadastrado."_s);
    EXPECT_EQ(impressora.Jobs().size(), 2);
    EXPECT_EQ(Entregas(u"91000031"_s), QStringList{u"1:A:6:"_s});
    EXPECT_EQ(dialogos, 0);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}
