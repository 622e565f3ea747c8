// The volume screen worked through its entry field, offscreen, on picked documents of the
// suite's database: opening a note, an order or a restock order and the refusals of each,
// the first key's mask and echo, the commands with and without a document, packing and taking
// out across volumes, new volumes and navigation, and the volume numbers drawn from the code
// table. Nothing of it is written before a confirmation.
#include "volume_fixture.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "foundation/ljucaminhos.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfabricaformularios.h"
#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"
#include "shipping/shipping_forms.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

TEST_F(VolumeTest, OpeningADocumentIsDecidedByItsFirstLine)
{
    Nota(101, 9101, {{"CAM100-PT-M", 2, "P"}, {"BON300", 1}});   // picked, not closed
    Nota(102, 9102, {{"BON300", -1}});                           // nothing picked
    Pedido(u"O"_s, u"00000110"_s, {{"BON300", 1}});
    Encaixota(u"O"_s, u"00000110"_s, u"900"_s);                    // packed, on no load
    Pedido(u"O"_s, u"00000111"_s, {{"BON300", 1}});
    Encaixota(u"O"_s, u"00000111"_s, u"901"_s, u"55"_s);             // packed and loaded
    Reposicao(123, {{"MEI500-UN", 4}});
    Pedido(u"O"_s, u"00000112"_s, {{"CAM100-PT-M", 5}, {"BON300", 1}});

    struct Caso {
        const char *quando;
        QString entrada;
        bool aberto, refazer;
        QString titulo, mensagem, segunda;
        QString cabecalho, numero;   // header after the opening
        int volumesIniciados;
    };
    const QString erro = u"Mensagem de Erro"_s;
    const Caso casos[] = {
        {"a note whose first line is still only picked", u"N0011 001000101"_s, false, false, erro,
         u"A Nota Fiscal não foi totalmente encaixotada!"_s, {}, u"Nota Fiscal: "_s, {}, 0},
        {"a note that does not exist", u"N0011 001000999"_s, false, false, erro, u"Nota Fiscal não encontrada!"_s, {},
         u"Nota Fiscal: "_s, {}, 0},
        {"a note with nothing picked", u"N0011 001000102"_s, false, false, erro, u"Nota Fiscal não encontrada!"_s, {},
         u"Nota Fiscal: "_s, {}, 0},
        {"an order packed and not loaded opens for a redo, no volume started", u"P001O00000110"_s, true, true, erro,
         u"Esta NF/Pedido já foi encaixotada!"_s, u"Deseja refazer o volume?"_s, u"Pedido:"_s, u"001 O/00000110"_s, 0},
        {"an order already loaded", u"P001O00000111"_s, false, false, erro, u"Este volume já foi carregado!"_s,
         u"Não pode ser alterado!"_s, u"Pedido:"_s, {}, 0},
        {"a short restock number is padded with blanks", u"R001123"_s, true, false, u"Produto"_s, u"MEIA ESPORTIVA"_s,
         u"CANO CURTO"_s, u"Pedido de Reposição: "_s, u"001 123_____"_s.replace(u'_', u' '), 1},
        {"an order ready for packing starts volume 1", u"P001O00000112"_s, true, false, u"Produto"_s,
         u"CAMISETA BÁSICA"_s, u"MALHA 100% ALGODÃO"_s, u"Pedido:"_s, u"001 O/00000112"_s, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quando);
        const int ultimo = UltimoVolume();
        Entra(c.entrada);
        EXPECT_EQ(tela->DocumentoAberto(), c.aberto);
        EXPECT_EQ(tela->Refazer(), c.refazer);
        EXPECT_EQ(Titulo(), c.titulo);
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(Segunda(), c.segunda);
        EXPECT_EQ(W<QLabel>("lb_Documento")->text(), c.cabecalho);
        EXPECT_EQ(W<QLabel>("lb_NumDocumento")->text(), c.numero);
        EXPECT_EQ(dm->qr_Volume->RecordCount(), c.volumesIniciados);
        // a volume started takes the next code "VOL" of the branch, committed at once
        if (c.volumesIniciados) {
            dm->qr_Volume->First();
            EXPECT_EQ(dm->qr_Volume->FieldByName(u"SEQUEN"_s).AsString(), QString::number(UltimoVolume()).rightJustified(10));
            EXPECT_GT(UltimoVolume(), ultimo);
        } else {
            EXPECT_EQ(UltimoVolume(), ultimo);
        }
        EXPECT_EQ(W<QPushButton>("bt_Gera")->isEnabled(), c.aberto && !c.refazer);
        EXPECT_EQ(W<QPushButton>("bt_NtFiscal")->isEnabled(), !c.aberto);
        if (c.aberto)
            Entra(u"D"_s);
        EXPECT_FALSE(tela->DocumentoAberto());
    }
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_FALSE(suite->Geral().InTransaction());
}

TEST_F(VolumeTest, ADocumentOpenRefusesAnotherAndTheNoteNumberMustBeANumber)
{
    Pedido(u"O"_s, u"00000120"_s, {{"BON300", 2}});
    Reposicao(124, {{"MEI500-UN", 1}});
    Entra(u"P001O00000120"_s);
    ASSERT_TRUE(tela->DocumentoAberto());

    // while a document is open, an entry beginning with N, P or R opens a document
    const struct {
        QString entrada, mensagem;
    } casos[] = {
        {u"N0011 001000101"_s, u"Primeiro salve a Nota Fiscal ou Pedido!"_s},
        {u"P001O00000112"_s, u"Primeiro salve a Nota Fiscal ou Pedido!"_s},
        {u"R00100000124"_s, u"Primeiro salve o Pedido de Reposição!"_s},
        {u"PBON300"_s, u"Primeiro salve a Nota Fiscal ou Pedido!"_s},   // a reference beginning with P
    };
    for (const auto &c : casos) {
        Entra(c.entrada);
        EXPECT_TRUE(MensagemDeErro()) << qPrintable(c.entrada);
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(W<QLabel>("lb_NumDocumento")->text(), u"001 O/00000120"_s);
    }
    EXPECT_EQ(LinhasDocumento(), (QStringList{u"BON300:2"_s}));

    // a note key typed without its mask and opened with F2: the number is no number
    Entra(u"D"_s);
    auto *entrada = W<MaskEdit>("ed_EntradaDado");
    QTest::keyClicks(entrada, u"X0011 001ABC123"_s);
    EXPECT_TRUE(entrada->EditMask().isEmpty());
    Tecla(Qt::Key_F2);
    EXPECT_EQ(Mensagem(), u"Número da NF inválido!"_s);
    EXPECT_TRUE(MensagemDeErro());
    EXPECT_FALSE(tela->DocumentoAberto());
}

TEST_F(VolumeTest, TheFirstKeyChoosesTheMaskAndTheEcho)
{
    Pedido(u"O"_s, u"00000130"_s, {{"BON300", 2}});
    struct Caso {
        bool documento;
        const char *teclas;
        const char *mascara;
        bool asteriscos;
        const char *texto;   // as the entry holds it
    };
    const Caso casos[] = {
        {false, "n0011 001000101", "!cccc cc/999-999999;0;_", false, "N0011 001000101"},
        {false, "p001O00000130", "!cccc c/99999999;0;_", false, "P001O00000130"},
        {false, "R001123", "!cccc 99999999;0;_", false, "R001123     "},
        {false, "s1234", "", false, "S1234"},
        {false, "cam100", "", false, "CAM100"},
        {true, "s1234", "", true, "S1234"},
        {true, "N", "", false, "N"},
        {true, "bon300", "", false, "BON300"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.teclas);
        if (c.documento != tela->DocumentoAberto())
            Entra(c.documento ? u"P001O00000130"_s : u"D"_s);
        auto *entrada = W<MaskEdit>("ed_EntradaDado");
        entrada->setFocus();
        QTest::keyClicks(entrada, QString::fromLatin1(c.teclas));
        EXPECT_EQ(entrada->EditMask(), QString::fromLatin1(c.mascara));
        EXPECT_EQ(entrada->echoMode() == QLineEdit::Password, c.asteriscos);
        EXPECT_EQ(tela->EntradaTexto(), QString::fromLatin1(c.texto));
        // Esc leaves the text behind; Enter interprets and empties the field, mask and echo gone
        QTest::keyClick(entrada, Qt::Key_Return);
        EXPECT_TRUE(entrada->text().isEmpty());
        EXPECT_TRUE(entrada->EditMask().isEmpty());
        EXPECT_EQ(entrada->echoMode(), QLineEdit::Normal);
        if (tela->DocumentoAberto() != c.documento)
            Entra(u"D"_s);
    }
    // a key typed while a grid has the focus goes to the entry, in upper case
    auto *grade = W<QWidget>("gd_ItemPed");
    grade->setFocus();
    QTest::keyClicks(grade, u"i"_s);
    EXPECT_EQ(tela->EntradaTexto(), u"I"_s);
}

TEST_F(VolumeTest, CommandsWithoutADocument)
{
    struct Caso {
        QString entrada;
        bool erro;
        QString mensagem;
    };
    const QString informe = u"Informe o número da NF/Pedido!"_s;
    const Caso casos[] = {
        {u"U7001"_s, true, informe},
        {u"E"_s, true, informe},
        {u"T"_s, true, informe},
        {u"CAM100-PT-M"_s, true, informe},
        {u"B"_s, true, informe},
        {u"C"_s, true, u"Não há dado a ser salvo!"_s},
        {u"Q"_s, true, u"Não há dado a ser salvo!"_s},
        {u"D"_s, true, u"Não há dado a ser cancelado!"_s},
        {u"S4321"_s, false, u"Senha Armazenada!"_s},
    };
    for (const Caso &c : casos) {
        Entra(c.entrada);
        EXPECT_EQ(Mensagem(), c.mensagem) << qPrintable(c.entrada);
        EXPECT_EQ(MensagemDeErro(), c.erro) << qPrintable(c.entrada);
    }
    // the volume commands do nothing while their buttons are off: the product area is only
    // refreshed, as at every Enter, from the empty grid
    for (const QString &comando : {u"G"_s, u"A"_s, u"V"_s, u"I"_s, u"F"_s}) {
        Entra(comando);
        EXPECT_EQ(Titulo(), u"Produto"_s) << qPrintable(comando);
        EXPECT_EQ(Mensagem(), QString()) << qPrintable(comando);
    }
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 0);

    // Esc with nothing to undo closes the window
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(VolumeTest, PackingAcrossVolumes)
{
    Pedido(u"O"_s, u"00000140"_s, {{"CAM100-PT-M", 5}, {"CAL200-AZ-G", 5}, {"BON300", 1}});
    // the trousers have a picture, stored the Windows way
    QTemporaryDir pasta;
    QPixmap figura(120, 90);
    figura.fill(QColor(30, 60, 140));
    ASSERT_TRUE(figura.save(pasta.filePath(u"calca.png"_s)));
    SetPathMappings({{u"F:\\FOTOS"_s, pasta.path()}});
    Executa(u"UPDATE tt_pro SET nomimg = 'F:\\FOTOS\\calca.png' WHERE codmat = '    2'"_s);
    Entra(u"P001O00000140"_s);
    ASSERT_TRUE(tela->DocumentoAberto());
    EXPECT_EQ(tela->VolumeAtual(), 1);

    // five scans of one reference in one volume: one line of 5, the document line gone
    for (int i = 0; i < 5; ++i)
        Entra(u"CAM100-PT-M"_s);
    EXPECT_EQ(LinhasVolume(1), (QStringList{u"CAM100-PT-M:5:T"_s}));
    EXPECT_EQ(LinhasDocumento(), (QStringList{u"CAL200-AZ-G:5"_s, u"BON300:1"_s}));
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(Mensagem(), u"CAMISETA BÁSICA"_s);
    EXPECT_EQ(W<QLabel>("lb_DESMAT")->palette().color(QPalette::WindowText), QColor(Qt::blue));
    Entra(u"CAM100-PT-M"_s);
    EXPECT_EQ(Mensagem(), u"Produto não consta na NF/Pedido!"_s);
    EXPECT_TRUE(W<QLabel>("IMGPRO")->pixmap().isNull());

    // 2 into volume 1, a new volume, then 1 and another 1 into volume 2: the line read stays
    // in volume 1, an added line in volume 2 grows
    Entra(u"CAL200-AZ-G"_s);
    Entra(u"cal200-az-g"_s);
    Entra(u"G"_s);
    EXPECT_EQ(Mensagem(), u"Gerado o volume 2!"_s);
    EXPECT_EQ(tela->VolumeAtual(), 2);
    EXPECT_EQ(tela->QuantidadeVolumes(), 2);
    EXPECT_EQ(W<QTabBar>("TabControl")->tabText(1), u"2"_s);
    Entra(u"CAL200-AZ-G"_s);
    EXPECT_EQ(LinhasVolume(2), (QStringList{u"CAL200-AZ-G:1:F"_s}));
    Entra(u"CAL200-AZ-G"_s);
    EXPECT_EQ(LinhasVolume(1), (QStringList{u"CAM100-PT-M:5:T"_s, u"CAL200-AZ-G:2:T"_s}));
    EXPECT_EQ(LinhasVolume(2), (QStringList{u"CAL200-AZ-G:2:F"_s}));
    EXPECT_EQ(LinhasDocumento(), (QStringList{u"CAL200-AZ-G:1"_s, u"BON300:1"_s}));
    // the grid shows the current volume's lines only
    EXPECT_EQ(dm->qr_ItemVolume->RecordCount(), 1);
    EXPECT_FALSE(W<QLabel>("IMGPRO")->pixmap().isNull());

    // two volumes, each with its own number from the code table, of the items' branch
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 2);
    QStringList numeros;
    for (dm->qr_Volume->First(); !dm->qr_Volume->Eof(); dm->qr_Volume->Next()) {
        numeros << dm->qr_Volume->FieldByName(u"SEQUEN"_s).AsString();
        EXPECT_EQ(dm->qr_Volume->FieldByName(u"FILVOL"_s).AsString(), u"001"_s);
        EXPECT_EQ(dm->qr_Volume->FieldByName(u"DATVOL"_s).AsDateTime().date(),
                  Valor(u"SELECT localtimestamp(0)"_s).toDateTime().date());
    }
    EXPECT_EQ(numeros.last(), QString::number(UltimoVolume()).rightJustified(10));
    EXPECT_EQ(numeros.first(), QString::number(UltimoVolume() - 1).rightJustified(10));
    // nothing of the packing reached the database
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numped = '00000140' AND seqvol IS NOT NULL"_s).toInt(), 0);
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_ivo WHERE numped = '00000140'"_s).toInt(), 3);
    EXPECT_FALSE(suite->Geral().InTransaction());

    SalvaTela(tela, u"frmVolume"_s);
    Executa(u"UPDATE tt_pro SET nomimg = NULL WHERE codmat = '    2'"_s);
    SetPathMappings({});
}

TEST_F(VolumeTest, TakingOut)
{
    Pedido(u"O"_s, u"00000150"_s, {{"CAM100-PT-M", 3}, {"CAL200-AZ-G", 2}, {"BON300", 1}});
    Entra(u"P001O00000150"_s);
    Entra(u"CAM100-PT-M"_s);
    Entra(u"CAL200-AZ-G"_s);
    Entra(u"G"_s);
    Entra(u"CAM100-PT-M"_s);   // an added line in volume 2
    Entra(u"CAM100-PT-M"_s);

    Entra(u"T"_s);
    EXPECT_EQ(Mensagem(), u"Ativado a opção: Retirar do volume"_s);
    EXPECT_FALSE(tela->ModoEnche());
    struct Caso {
        QString referencia;
        bool erro;
        QString mensagem;
        QStringList volume1, volume2, documento;
    };
    const Caso casos[] = {
        // in volume 2: the added line loses a unit, then goes with its last one
        {u"CAM100-PT-M"_s, false, u"CAMISETA BÁSICA"_s, {u"CAM100-PT-M:1:T"_s, u"CAL200-AZ-G:1:T"_s},
         {u"CAM100-PT-M:1:F"_s}, {u"CAM100-PT-M:1"_s, u"CAL200-AZ-G:1"_s, u"BON300:1"_s}},
        {u"CAM100-PT-M"_s, false, u"CAMISETA BÁSICA"_s, {u"CAM100-PT-M:1:T"_s, u"CAL200-AZ-G:1:T"_s}, {},
         {u"CAM100-PT-M:2"_s, u"CAL200-AZ-G:1"_s, u"BON300:1"_s}},
        {u"CAL200-AZ-G"_s, true, u"Este produto pertence ao volume 1"_s, {u"CAM100-PT-M:1:T"_s, u"CAL200-AZ-G:1:T"_s},
         {}, {u"CAM100-PT-M:2"_s, u"CAL200-AZ-G:1"_s, u"BON300:1"_s}},
        {u"BON300"_s, true, u"Produto não foi encaixotado!"_s, {u"CAM100-PT-M:1:T"_s, u"CAL200-AZ-G:1:T"_s}, {},
         {u"CAM100-PT-M:2"_s, u"CAL200-AZ-G:1"_s, u"BON300:1"_s}},
        {u"MEI500-UN"_s, true, u"Produto não consta na NF/Pedido!"_s, {u"CAM100-PT-M:1:T"_s, u"CAL200-AZ-G:1:T"_s},
         {}, {u"CAM100-PT-M:2"_s, u"CAL200-AZ-G:1"_s, u"BON300:1"_s}},
    };
    for (const Caso &c : casos) {
        Entra(c.referencia);
        EXPECT_EQ(Mensagem(), c.mensagem) << qPrintable(c.referencia);
        EXPECT_EQ(MensagemDeErro(), c.erro) << qPrintable(c.referencia);
        EXPECT_EQ(LinhasVolume(1), c.volume1) << qPrintable(c.referencia);
        EXPECT_EQ(LinhasVolume(2), c.volume2) << qPrintable(c.referencia);
        EXPECT_EQ(LinhasDocumento(), c.documento) << qPrintable(c.referencia);
    }

    // the last unit of a line read from the database leaves it in no volume
    Entra(u"I"_s);
    EXPECT_EQ(Mensagem(), u"Volume atual: 1"_s);
    Entra(u"CAL200-AZ-G"_s);
    EXPECT_EQ(LinhasVolume(1), (QStringList{u"CAM100-PT-M:1:T"_s}));
    EXPECT_EQ(LinhasVolume(0), (QStringList{u"CAL200-AZ-G:0:T"_s, u"BON300:0:T"_s}));
    dm->qr_ItemVolume->SetFiltered(false);
    ASSERT_TRUE(dm->qr_ItemVolume->Locate(u"REFPRO"_s, u"CAL200-AZ-G"_s));
    EXPECT_TRUE(dm->qr_ItemVolume->FieldByName(u"SEQVOL"_s).IsNull());
    dm->qr_ItemVolume->SetFiltered(true);
    Entra(u"CAL200-AZ-G"_s);
    EXPECT_EQ(Mensagem(), u"Produto não foi encaixotado!"_s);

    // back to packing: the line read from the database is used again before a new one
    Entra(u"E"_s);
    EXPECT_EQ(Mensagem(), u"Ativado a opção: Encher o volume"_s);
    Entra(u"E"_s);   // already on: no message, the product area only refreshed
    EXPECT_EQ(Titulo(), u"Produto"_s);
    Entra(u"F"_s);
    Entra(u"CAL200-AZ-G"_s);
    EXPECT_EQ(LinhasVolume(2), (QStringList{u"CAL200-AZ-G:1:T"_s}));
}

TEST_F(VolumeTest, NewVolumesAndNavigation)
{
    Pedido(u"O"_s, u"00000160"_s, {{"CAM100-PT-M", 3}, {"BON300", 2}});
    Entra(u"P001O00000160"_s);
    Entra(u"G"_s);
    EXPECT_EQ(Mensagem(), u"O Volume 1 está vazio!"_s);
    EXPECT_EQ(Segunda(), u" Novo volume não pode ser criado!"_s);
    EXPECT_EQ(tela->QuantidadeVolumes(), 1);
    Entra(u"CAM100-PT-M"_s);
    Entra(u"G"_s);
    Entra(u"CAM100-PT-M"_s);
    Entra(u"G"_s);
    Entra(u"BON300"_s);
    ASSERT_EQ(tela->QuantidadeVolumes(), 3);
    // volume 2 emptied again: no fourth volume while it stays empty
    Entra(u"V"_s);
    Entra(u"T"_s);
    Entra(u"CAM100-PT-M"_s);
    const int ultimo = UltimoVolume();
    Entra(u"G"_s);
    EXPECT_EQ(Mensagem(), u"O Volume 2 está vazio!"_s);
    EXPECT_TRUE(MensagemDeErro());
    EXPECT_EQ(tela->QuantidadeVolumes(), 3);
    EXPECT_EQ(tela->VolumeAtual(), 2);
    EXPECT_EQ(W<QTabBar>("TabControl")->count(), 3);
    EXPECT_EQ(UltimoVolume(), ultimo);

    // navigation: each button only where it leads somewhere
    struct Caso {
        QString comando;
        int volume;
        bool inicio, volta, avanca, fim;
    };
    const Caso casos[] = {
        {u"I"_s, 1, false, false, true, true},
        {u"V"_s, 1, false, false, true, true},   // nothing before the first
        {u"A"_s, 2, true, true, true, true},
        {u"F"_s, 3, true, true, false, false},
        {u"A"_s, 3, true, true, false, false},   // nothing after the last
        {u"V"_s, 2, true, true, true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(qPrintable(c.comando));
        Entra(c.comando);
        EXPECT_EQ(tela->VolumeAtual(), c.volume);
        EXPECT_EQ(W<QTabBar>("TabControl")->currentIndex(), c.volume - 1);
        EXPECT_EQ(W<QPushButton>("bt_Inicio")->isEnabled(), c.inicio);
        EXPECT_EQ(W<QPushButton>("bt_Volta")->isEnabled(), c.volta);
        EXPECT_EQ(W<QPushButton>("bt_Avanca")->isEnabled(), c.avanca);
        EXPECT_EQ(W<QPushButton>("bt_Fim")->isEnabled(), c.fim);
    }
    Entra(u"F"_s);
    EXPECT_EQ(Mensagem(), u"Volume atual: 3"_s);
    EXPECT_EQ(LinhasVolume(3), (QStringList{u"BON300:1:T"_s}));
}

TEST_F(VolumeTest, RedoModeIgnoresThePackingCommands)
{
    Pedido(u"O"_s, u"00000170"_s, {{"BON300", 1}});
    Encaixota(u"O"_s, u"00000170"_s, u"910"_s);
    Entra(u"P001O00000170"_s);
    ASSERT_TRUE(tela->Refazer());
    for (const QString &entrada : {u"E"_s, u"T"_s, u"G"_s, u"BON300"_s, u"A"_s, u"F"_s}) {
        Entra(entrada);
        EXPECT_EQ(Mensagem(), u"Esta NF/Pedido já foi encaixotada!"_s) << qPrintable(entrada);
        EXPECT_TRUE(tela->ModoEnche());
    }
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 0);
    EXPECT_EQ(dm->qr_ItemVolume->RecordCount(), 0);   // "QTDADE <> 0" shows none
    EXPECT_EQ(LinhasVolume(0), (QStringList{u"BON300:0:T"_s}));
    for (const char *botao : {"bt_Inicio", "bt_Volta", "bt_Avanca", "bt_Fim", "bt_Enche", "bt_Retira", "bt_Gera"})
        EXPECT_FALSE(W<QPushButton>(botao)->isEnabled()) << botao;
    // Esc undoes: the screen is idle again and stays open
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->DocumentoAberto());
    EXPECT_TRUE(tela->isVisible());
}

TEST_F(VolumeTest, AVolumeNumberIsDrawnOnceAndNeverGivenBack)
{
    Pedido(u"O"_s, u"00000180"_s, {{"BON300", 1}});
    Entra(u"P001O00000180"_s);
    const int primeiro = UltimoVolume();
    // drawn and committed at once: another session sees it, and no transaction stays open
    EXPECT_FALSE(suite->Geral().InTransaction());
    {
        Connection outra(u"OutraEstacaoVolume"_s);
        outra.Open(testdb::params(suite->Name()));
        Query q(&outra);
        q.SQL().SetText(u"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'"_s);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), primeiro);
    }
    // showing volume 1 again draws nothing; abandoning the assembly gives nothing back
    Entra(u"I"_s);
    Entra(u"BON300"_s);
    Entra(u"D"_s);
    EXPECT_EQ(UltimoVolume(), primeiro);
    Entra(u"P001O00000180"_s);
    EXPECT_EQ(UltimoVolume(), primeiro + 1);
    dm->qr_Volume->First();
    EXPECT_EQ(dm->qr_Volume->FieldByName(u"SEQUEN"_s).AsString(), QString::number(primeiro + 1).rightJustified(10));
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_vol WHERE sequen IN ('%1', '%2')"_s
                        .arg(QString::number(primeiro).rightJustified(10), QString::number(primeiro + 1).rightJustified(10)))
                  .toInt(),
              0);
}

TEST(VolumeRegistro, TheScreenAndItsDataModuleAreRegisteredUnderTheirNames)
{
    RegisterShippingForms();
    EXPECT_TRUE(FormularioRegistrado(u"frmVolume"_s));
    EXPECT_TRUE(ObjetoRegistrado(u"dmVolume"_s));
}

TEST_F(VolumeTest, FunctionKeysWorkTheirButtonsOnlyWhileEnabled)
{
    Pedido(u"O"_s, u"00000190"_s, {{"BON300", 1}});
    Reposicao(191, {{"MEI500-UN", 2}});
    auto *entrada = W<MaskEdit>("ed_EntradaDado");
    Tecla(Qt::Key_F12);   // nothing to confirm: the button is off
    EXPECT_EQ(Titulo(), u"Produto"_s);

    QTest::keyClicks(entrada, u"P001O00000190"_s);
    Tecla(Qt::Key_F1);
    ASSERT_TRUE(tela->DocumentoAberto());
    EXPECT_EQ(W<QLabel>("lb_Documento")->text(), u"Pedido:"_s);
    Tecla(Qt::Key_F6);   // the document buttons are off while one is open
    Tecla(Qt::Key_F2);
    EXPECT_EQ(W<QLabel>("lb_NumDocumento")->text(), u"001 O/00000190"_s);
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->DocumentoAberto());

    entrada->clear();
    QTest::keyClicks(entrada, u"R001191"_s);
    Tecla(Qt::Key_F6);
    EXPECT_TRUE(tela->DocumentoAberto());
    EXPECT_EQ(W<QLabel>("lb_NumDocumento")->text(), u"001 191     "_s);
    EXPECT_EQ(LinhasDocumento(), (QStringList{u"MEI500-UN:2"_s}));
}

TEST_F(VolumeTest, OpeningTheScreenDrawsNoNumberAndABranchsFirstVolumeIsNumberOne)
{
    const auto contadores = [] {
        return Coluna(u"SELECT filcod || ':' || ultcod FROM tt_cod WHERE codtab = 'VOL' ORDER BY filcod"_s);
    };
    const QStringList antes = contadores();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'\n').toStdString();
    {
        TfrmVolume outraEstacao(*dm);
        outraEstacao.setAttribute(Qt::WA_DeleteOnClose, false);
        outraEstacao.show();
    }
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'\n').toStdString();
    EXPECT_EQ(contadores(), antes);
    EXPECT_EQ(dm->qr_Volume->RecordCount(), 0);

    // branch 007 packs for the first time: its counter starts with this volume
    Pedido(u"O"_s, u"00000136"_s, {{"BON300", 1}});
    Executa(u"UPDATE tt_ivo SET filvol = '007' WHERE filped = '001' AND tipped = 'O' AND numped = '00000136'"_s);
    ASSERT_TRUE(Valor(u"SELECT count(*) FROM tt_vol WHERE filvol = '007'"_s).toInt() == 0);
    Entra(u"P001O00000136"_s);
    ASSERT_TRUE(tela->DocumentoAberto());
    ASSERT_EQ(dm->qr_Volume->RecordCount(), 1);
    EXPECT_EQ(dm->qr_Volume->FieldByName(u"FILVOL"_s).AsString(), u"007"_s);
    EXPECT_EQ(dm->qr_Volume->FieldByName(u"SEQUEN"_s).AsString(), u"         1"_s);
    for (const QString &entrada : {u"BON300"_s, u"U7001"_s, u"S4321"_s, u"C"_s})
        Entra(entrada);
    EXPECT_FALSE(tela->DocumentoAberto());
    EXPECT_EQ(Coluna(u"SELECT filvol || ':' || trim(sequen) FROM tt_vol WHERE filvol = '007'"_s),
              QStringList{u"007:1"_s});
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'\n').toStdString();
}

TEST_F(VolumeTest, TheScannersEndOfCodeOpensTheDocumentAtTheFirstEnter)
{
    // the key a scanner ends its code with: Return, or a line feed as the X server delivers it
    // (no key of Qt's own, its text "\n"), typed into the entry's masked edit
    Nota(171, 9171, {{"BON300", 1}});
    Pedido(u"O"_s, u"00000172"_s, {{"BON300", 1}});
    Reposicao(173, {{"BON300", 1}});
    const struct {
        QString codigo;
        const char *fim;
    } casos[] = {
        {u"N0011 001000171"_s, "\n"}, {u"P001O00000172"_s, "\n"}, {u"R001173"_s, "\n"},
        {u"P001O00000172"_s, "\r"},
    };
    auto *entrada = W<MaskEdit>("ed_EntradaDado");
    for (const auto &c : casos) {
        SCOPED_TRACE(qPrintable(c.codigo + u' ' + QString::number(QChar::fromLatin1(c.fim[0]).unicode())));
        entrada->setFocus();
        QTest::keyClicks(entrada, c.codigo);
        EXPECT_FALSE(entrada->EditMask().isEmpty());   // the first key chose the mask
        QTest::sendKeyEvent(QTest::Click, entrada, Qt::Key(c.fim[0]), QString::fromLatin1(c.fim), Qt::NoModifier);
        EXPECT_TRUE(tela->DocumentoAberto()) << Mensagem().toStdString();
        EXPECT_TRUE(entrada->text().isEmpty());
        Entra(u"D"_s);
        ASSERT_FALSE(tela->DocumentoAberto());
    }
}
