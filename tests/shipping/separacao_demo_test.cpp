// The demo store's delivery day worked at the scanners, offscreen on the real server: the DAV
// to pick (its goods and the service sold with them) picked and closed at the picking screen,
// packed at the volume screen and confirmed by the supervisor, and the note invoiced from a DAV
// already picked, packed and on the manifest refused at the picking screen.
#include "separacao_posto.h"

#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"
#include <QString>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

class DiaDeEntregaDemo : public separacao::PostoSeparacao {
protected:
    static void SetUpTestSuite()
    {
        PostoSeparacao::SetUpTestSuite();
        suite->Exec(LeArquivoProjeto(u"db/demo/152_entregas_documentos.sql"_s));
    }
};

TEST_F(DiaDeEntregaDemo, TheDavIsPickedAndPackedAndTheNoteOfAPackedDavIsNotPickedAgain)
{
    Abre();
    AbrePedido(u"00000123"_s);
    ASSERT_TRUE(tela->TemDocumento()) << Mensagem().toStdString();
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 2);   // the goods; the hem adjustment is a service
    Le(u"2XCAM100-PT-M"_s);
    Le(u"CAL200-AZ-G"_s);
    Le(u"C"_s);
    EXPECT_FALSE(tela->TemDocumento()) << Mensagem().toStdString();
    EXPECT_EQ(Entregas(u"00000123"_s), (QStringList{u"1:E:2:"_s, u"2:E:1:"_s, u"3:E::"_s}));

    TdmVolume volumes(suite->Geral());
    TfrmVolume montagem(volumes);
    montagem.setAttribute(Qt::WA_DeleteOnClose, false);
    montagem.show();
    auto *codigo = montagem.findChild<MaskEdit *>(u"ed_EntradaDado"_s);
    ASSERT_TRUE(codigo);
    const auto entra = [codigo](const QString &texto) {
        codigo->setFocus();
        QTest::keyClicks(codigo, texto);
        QTest::keyClick(codigo, Qt::Key_Return);
    };
    entra(u"P001O00000123"_s);
    ASSERT_TRUE(montagem.DocumentoAberto());
    for (const QString &entrada : {u"CAM100-PT-M"_s, u"CAM100-PT-M"_s, u"CAL200-AZ-G"_s, u"U0000001004"_s,
                                   u"S741596"_s, u"C"_s})
        entra(entrada);
    EXPECT_FALSE(montagem.DocumentoAberto());
    // the demo's branch had volumes 1 to 3: this one is 4
    EXPECT_EQ(separacao::Valor(outra, u"SELECT string_agg(DISTINCT trim(seqvol), ',') FROM tt_ivo WHERE numped = '00000123'"
                           " AND contem > 0"_s)
                  .toString(),
              u"4"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'\n').toStdString();

    // note 2002, invoiced from DAV 125, which was picked, packed and put on the manifest
    Abre();
    QTest::keyClick(Entrada(), Qt::Key_F7);
    Le(u"0011 0012002"_s);
    Le(u"U"_s + separacao::kSeparador);
    Senha(separacao::kSenhaSeparador);
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_EQ(Mensagem(), u"Esta NF já foi separada no Pedido 001 O/00000125!"_s);
    EXPECT_EQ(separacao::Valor(outra, u"SELECT count(*) FROM tt_ivo WHERE filive = '001' AND seqive = '      2002'"_s).toInt(), 0);
}
