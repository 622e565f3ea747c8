/*
 * Gives each test a fresh data module and window over one database that lives for the whole suite,
 * drives the window through its entry field and reads back labels, datasets and tables. Documents
 * are written straight into the tables by SQL, so the screen meets them as already stored. Rows
 * made by one test stay for the next, so tests need document and volume numbers that do not clash.
 * A test normally makes its documents, types at the scanner with Entra or Tecla, then compares the
 * text lists that the reading helpers return.
 */
#include "volume_fixture.h"

#include "foundation/ljufnger_usuarios.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shipping/ljdvolum.h"
#include "shipping/ljfvolum.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

// Shared by the static helpers, which can therefore run only between SetUpTestSuite and
// TearDownTestSuite.
DatabaseSuite *VolumeTest::suite = nullptr;

namespace {

// Supervisors at the scanner (external code, password "4321" unless said):
//   7001 ANA     permissions 84 and 85
//   7002 BRUNO   85 only: cannot confirm an assembly
//   7003 CARLA   84 only: cannot redo one
//   7004 DIEGO   84 and 85, password "abc1": the scanner sends "ABC1", which is another digest
//   7005 EDUARDO 84 and 85, password "5678" kept only in the legacy digests
const char *const kUsuarios = R"SQL(
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, codext, csenha, senha1, senha2, signat) VALUES
  ('001', '    20', 'ANA',     'ANA SUPERVISORA',      '7001', upper(md5('4321')), NULL, NULL, 2),
  ('001', '    21', 'BRUNO',   'BRUNO SEM MONTAGEM',   '7002', upper(md5('4321')), NULL, NULL, 2),
  ('001', '    22', 'CARLA',   'CARLA SEM REFAZER',    '7003', upper(md5('4321')), NULL, NULL, 2),
  ('001', '    23', 'DIEGO',   'DIEGO MINÚSCULO',      '7004', upper(md5('abc1')), NULL, NULL, 2),
  ('001', '    24', 'EDUARDO', 'EDUARDO SENHA ANTIGA', '7005', NULL, '%1', '%2', 2);
INSERT INTO user_permission (filusu, codusu, numper) VALUES
  ('001', '    20', 84), ('001', '    20', 85),
  ('001', '    21', 85),
  ('001', '    22', 84),
  ('001', '    23', 84), ('001', '    23', 85),
  ('001', '    24', 84), ('001', '    24', 85);
)SQL";

// The result goes into the SQL unquoted, so a negative quantity becomes a real NULL while 0 stays
// a stored zero. QString::number writes a decimal point whatever the locale, so 2.5 gives 2.5.
QString Contem(double contem) { return contem < 0 ? u"NULL"_s : QString::number(contem); }

} // namespace

void VolumeTest::SetUpTestSuite()
{
    suite = new DatabaseSuite(u"volumes"_s);
    suite->Exec(LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
    // The digests are computed from EDUARDO's branch and blank-padded code as written in his row;
    // changing either there means changing it here too. The text is read as UTF-8 because one of
    // the names is accented.
    suite->Exec(QString::fromUtf8(kUsuarios)
                    .arg(CodificaSenha(u"001"_s, u"    24"_s, 1, u"5678"_s), CodificaSenha(u"001"_s, u"    24"_s, 2, u"5678"_s)));
}

void VolumeTest::TearDownTestSuite()
{
    delete suite;
    suite = nullptr;
}

// The global print settings are reset before the screen exists, and the data module is made first
// because the screen is built on a reference to it.
void VolumeTest::SetUp()
{
    ImprimeEtiquetasVolume = false;
    ImprimeEtiquetasCaixas = nullptr;
    dm = new TdmVolume(suite->Geral());
    tela = new TfrmVolume(*dm);
    // TearDown deletes the screen itself, so a close during a test must hide it without freeing
    // it; otherwise it would be deleted twice.
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->resize(1200, 760);
    tela->show();   // every message from here on is the test's, the opening's included
}

// The screen goes before the data module it refers to. The print globals are cleared again so that
// a hook set by one test does not reach later ones.
void VolumeTest::TearDown()
{
    delete tela;
    delete dm;
    ImprimeEtiquetasCaixas = nullptr;
    ImprimeEtiquetasVolume = false;
}

// ---------------------------------------------------------------- documents

void VolumeTest::Pedido(const QString &tipo, const QString &numero, const QList<LinhaFixture> &linhas)
{
    QString sql;
    int item = 0;
    for (const LinhaFixture &l : linhas) {
        ++item;
        // Item numbers follow the list from 1, and the ordered quantity is fixed at 9 whatever was
        // picked: a first line with contem 3 becomes item 1, 9 ordered and 3 picked. The product
        // keys come from tt_gra, so a reference unknown there adds no tt_ior row, while its tt_ivo
        // row is still inserted.
        sql += uR"(INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite)
SELECT '001', '%1', '%2', %3, filmat, codmat, codcor, codtam, 9 FROM tt_gra WHERE refpro = '%4';
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, contem, flgest, filusu, codusu)
VALUES ('001', '001', '%1', '%2', %3, %5, '%6', '001', '     1');
)"_s.arg(tipo, numero, QString::number(item), QString::fromLatin1(l.refpro), Contem(l.contem), QString::fromLatin1(l.flgest));
    }
    Executa(sql);
}

void VolumeTest::Nota(int numero, int sequen, const QList<LinhaFixture> &linhas)
{
    // Keys are stored as text padded on the left: sequen 42 becomes eight blanks and 42. The same
    // padded text must be used in the sale, its items and the delivery rows, or they do not join.
    const QString seq = QString::number(sequen).rightJustified(10, u' ');
    QString sql = u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot) VALUES ('001', '%1', '001', '1 ', '%2');\n"_s
                      .arg(seq, QString::number(numero).rightJustified(6, u' '));
    int item = 0;
    for (const LinhaFixture &l : linhas) {
        ++item;
        // Here the delivery row points to the sale through filive, seqive and numive, and its
        // order columns stay unset.
        sql += uR"(INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam)
SELECT '001', '%1', %2, filmat, codmat, codcor, codtam FROM tt_gra WHERE refpro = '%3';
INSERT INTO tt_ivo (filvol, filive, seqive, numive, contem, flgest, filusu, codusu)
VALUES ('001', '001', '%1', %2, %4, '%5', '001', '     1');
)"_s.arg(seq, QString::number(item), QString::fromLatin1(l.refpro), Contem(l.contem), QString::fromLatin1(l.flgest));
    }
    Executa(sql);
}

void VolumeTest::Reposicao(int numero, const QList<LinhaFixture> &linhas)
{
    const QString num = QString::number(numero).rightJustified(8, u' ');
    QString sql = u"INSERT INTO tt_ped (codfil, numped, filfor, codfor) VALUES ('001', '%1', '001', '     0');\n"_s.arg(num);
    int item = 0;
    for (const LinhaFixture &l : linhas) {
        ++item;
        // The delivery row is tied to the restock item through filipe, numipe and iteipe, with the
        // number padded to 8 as in tt_ped.
        sql += uR"(INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, qtdite)
SELECT '001', '%1', %2, filmat, codmat, codcor, codtam, 9 FROM tt_gra WHERE refpro = '%3';
INSERT INTO tt_ivo (filvol, filipe, numipe, iteipe, contem, flgest, filusu, codusu)
VALUES ('001', '001', '%1', %2, %4, '%5', '001', '     1');
)"_s.arg(num, QString::number(item), QString::fromLatin1(l.refpro), Contem(l.contem), QString::fromLatin1(l.flgest));
    }
    Executa(sql);
}

void VolumeTest::Encaixota(const QString &tipo, const QString &numero, const QString &volume, const QString &carga)
{
    const QString seq = volume.rightJustified(10, u' ');
    // Without carga both load columns are NULL; with it they are branch 001 and the number padded
    // to 10. The update finds rows by order type and number, so it does not reach the rows made by
    // Nota or Reposicao. No statement here touches tt_cod, the counter read by UltimoVolume.
    Executa(uR"(INSERT INTO tt_vol (filvol, sequen, datvol, filusu, codusu, filcar, seqcar)
VALUES ('001', '%1', localtimestamp(0), '001', '    20', %2, %3);
UPDATE tt_ivo SET seqvol = '%1' WHERE filped = '001' AND tipped = '%4' AND numped = '%5';
)"_s.arg(seq, carga.isEmpty() ? u"NULL"_s : u"'001'"_s,
         carga.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(carga.rightJustified(10, u' ')), tipo, numero));
}

// ---------------------------------------------------------------- the screen

void VolumeTest::Entra(const QString &texto, QWidget *outraTela)
{
    auto *entrada = outraTela ? W<QLineEdit>(*outraTela, "ed_EntradaDado") : W<QLineEdit>("ed_EntradaDado");
    // The field is not cleared here, so text still in it would be joined to what is typed.
    entrada->setFocus();
    QTest::keyClicks(entrada, texto);
    QTest::keyClick(entrada, Qt::Key_Return);
}

void VolumeTest::Tecla(int tecla)
{
    QTest::keyClick(W<QLineEdit>("ed_EntradaDado"), Qt::Key(tecla));
}

QString VolumeTest::Titulo() const { return W<QGroupBox>("gb_Produto")->title(); }
QString VolumeTest::Mensagem() const { return W<QLabel>("lb_DESMAT")->text(); }
QString VolumeTest::Segunda() const { return W<QLabel>("lb_ESPMAT")->text(); }
bool VolumeTest::MensagemDeErro() const { return Titulo() == u"Mensagem de Erro"_s; }

QStringList VolumeTest::LinhasVolume(int volume) const
{
    // The filter is lifted so that lines of volumes other than the one on display are counted too,
    // then put back as it was. The cursor is moved and not restored.
    Query &q = *dm->qr_ItemVolume;
    const bool filtrado = q.Filtered();
    q.SetFiltered(false);
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(u"SEQTAB"_s).AsInteger() == volume)
            linhas << u"%1:%2:%3"_s.arg(q.FieldByName(u"REFPRO"_s).AsString(),
                                        QString::number(q.FieldByName(u"QTDADE"_s).AsFloat()),
                                        q.FieldByName(u"BooOriginal"_s).AsString());
    q.SetFiltered(filtrado);
    return linhas;
}

QStringList VolumeTest::LinhasDocumento() const
{
    Query &q = *dm->qr_ItemPedido;
    QStringList linhas;
    // Record numbers start at 1. The filter is left alone, and the cursor stays on the last record
    // read.
    for (int i = 1; i <= q.RecordCount(); ++i) {
        q.SetRecNo(i);
        linhas << u"%1:%2"_s.arg(q.FieldByName(u"REFPRO"_s).AsString(),
                                 QString::number(q.FieldByName(u"CONTEM"_s).AsFloat()));
    }
    return linhas;
}

// ---------------------------------------------------------------- database

QVariant VolumeTest::Valor(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    // No row gives an invalid QVariant, which toInt turns into 0; a test that must tell a missing
    // row from a zero has to check isValid.
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

QStringList VolumeTest::Coluna(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << q.Fields(0).AsString();
    return valores;
}

void VolumeTest::Executa(const QString &sql) { suite->Exec(sql); }

int VolumeTest::UltimoVolume()
{
    return Valor(u"SELECT COALESCE(MAX(ultcod), 0) FROM tt_cod WHERE filcod = '001' AND codtab = 'VOL'"_s).toInt();
}

QStringList VolumeTest::VolumesGravados(int primeiro, int ultimo)
{
    // Numbers are compared and sorted as integers, since as text 10 would come before 9. Both ends
    // are included and gaps are simply absent: asking for 3 to 5 with 4 unsaved returns 3 and 5.
    return Coluna(u"SELECT trim(sequen) FROM tt_vol WHERE filvol = '001' AND trim(sequen) ~ '^[0-9]+$' "
                  "AND trim(sequen)::integer BETWEEN %1 AND %2 ORDER BY trim(sequen)::integer"_s.arg(primeiro).arg(ultimo));
}
