// The volume screen's tests: a database of the suite with the demo store's products and the
// supervisors who confirm at the scanner, picked documents made per test, and the screen shown
// offscreen and worked through its entry field as a packer does.
#pragma once
#include "support/answerer_script.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

class Connection;
class DatabaseSuite;
class TdmVolume;
class TfrmVolume;
class QWidget;

// One delivery item of a fixture document: its grade reference, what was picked (negative:
// nothing, NULL) and its picking state.
struct LinhaFixture {
    const char *refpro;
    double contem;
    const char *flgest = "E";
};

class VolumeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Picked documents of branch 001, one delivery item per line, not in any volume.
    // An order: TT_IOR items of the DAV (type, number as typed: 8 digits).
    static void Pedido(const QString &tipo, const QString &numero, const QList<LinhaFixture> &linhas);
    // A sale note of series "1 " and ECF "001": its TT_VEN row (SEQUEN given) and TT_IVE items.
    static void Nota(int numero, int sequen, const QList<LinhaFixture> &linhas);
    // A restock order (supplier "     0"), its number right-aligned with blanks in 8.
    static void Reposicao(int numero, const QList<LinhaFixture> &linhas);
    // Puts every delivery item of the order into a volume of its own number (a TT_VOL row of
    // branch 001), on a load when carga is given.
    static void Encaixota(const QString &tipo, const QString &numero, const QString &volume,
                          const QString &carga = QString());

    // Types the text into the entry field and presses Enter (on this test's screen, or the one
    // given: a second station).
    void Entra(const QString &texto, QWidget *outraTela = nullptr);
    void Tecla(int tecla);
    // The product area.
    QString Titulo() const;
    QString Mensagem() const;
    QString Segunda() const;
    bool MensagemDeErro() const;

    template <typename T>
    T *W(const char *nome) const { return W<T>(*tela, nome); }
    template <typename T>
    static T *W(QWidget &tela, const char *nome);

    // Volume lines of volume n of the screen's data module, as "REFPRO:QTDADE:BooOriginal".
    QStringList LinhasVolume(int volume) const;
    // The visible document lines as "REFPRO:CONTEM".
    QStringList LinhasDocumento() const;

    // One value of a statement on the suite's database; a column of every row.
    static QVariant Valor(const QString &sql);
    static QStringList Coluna(const QString &sql);
    static void Executa(const QString &sql);
    // The last code "VOL" of branch 001 handed out (0 for none).
    static int UltimoVolume();
    // Which volume numbers from primeiro to ultimo have a TT_VOL row of branch 001.
    static QStringList VolumesGravados(int primeiro, int ultimo);

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
    TdmVolume *dm = nullptr;
    TfrmVolume *tela = nullptr;
};

template <typename T>
T *VolumeTest::W(QWidget &tela, const char *nome)
{
    T *w = tela.findChild<T *>(QString::fromLatin1(nome));
    EXPECT_TRUE(w) << nome;
    return w;
}
