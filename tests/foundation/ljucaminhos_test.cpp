#include "foundation/ljucaminhos.h"
#include "platform/exception.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folders stored the Windows way reach this machine through the configuration's table: the
// longest prefix wins, case and separators do not matter, and a prefix never cuts a name.
TEST(Caminhos, ConfiguredTableMapsStoredFolders)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    {
        QSettings config(pasta.filePath(QStringLiteral("lojara.conf")), QSettings::IniFormat);
        config.setValue(QStringLiteral("Caminhos/Origem2"), QStringLiteral("F:/LOJARA/RB"));
        config.setValue(QStringLiteral("Caminhos/Destino2"), QStringLiteral("/srv/relatorios/"));
        config.setValue(QStringLiteral("Caminhos/Origem1"), QStringLiteral("F:/LOJARA"));
        config.setValue(QStringLiteral("Caminhos/Destino1"), QStringLiteral("/srv/lojara"));
        config.setValue(QStringLiteral("Caminhos/Origem3"), QStringLiteral("//SERVIDOR/NFE"));   // no destination
        config.setValue(QStringLiteral("Caminhos/Destino4"), QStringLiteral("/srv/sem-origem"));
    }
    QSettings config(pasta.filePath(QStringLiteral("lojara.conf")), QSettings::IniFormat);
    const auto tabela = ReadPathMappings(config);
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_EQ(tabela.at(0).first, QStringLiteral("F:/LOJARA"));   // in the order of the numbers
    EXPECT_EQ(tabela.at(1).second, QStringLiteral("/srv/relatorios/"));

    const auto antes = PathMappings();
    SetPathMappings(tabela);
    const struct {
        const char *guardado;
        const char *local;
    } casos[] = {
        {"F:\\LOJARA\\PEDIDOS\\001\\", "/srv/lojara/PEDIDOS/001/"},
        {"f:\\lojara\\rb\\SEPARACAO", "/srv/relatorios/SEPARACAO"},   // the longer prefix wins
        {"F:\\LOJARA", "/srv/lojara"},
        {"F:\\LOJARAS\\X", "F:/LOJARAS/X"},                           // not a prefix of another name
        {"\\\\SERVIDOR\\NFE\\001", "//SERVIDOR/NFE/001"},               // no table entry: separators only
    };
    for (const auto &c : casos)
        EXPECT_EQ(MapStoredPath(QString::fromUtf8(c.guardado)), QString::fromUtf8(c.local)) << c.guardado;
    SetPathMappings(antes);
}

// A mapped path comes back clean, and one whose ".." climbs out of its local folder is refused
// with a message naming the stored value; what no prefix covers keeps its text.
TEST(Caminhos, AMappedPathNeverLeavesItsLocalFolder)
{
    const auto antes = PathMappings();
    SetPathMappings({{QStringLiteral("F:\\LOJA"), QStringLiteral("/srv/loja")},
                     {QStringLiteral("F:\\LOJA\\RB"), QStringLiteral("/srv/relatorios/")}});
    const struct {
        const char *guardado;
        const char *local;   // empty: refused
    } casos[] = {
        {"F:\\LOJA\\IMG\\..\\..\\..\\etc\\passwd", ""},
        {"F:\\LOJA\\..\\OUTRA\\x.jpg", ""},
        {"F:\\LOJA\\RB\\..\\..\\x.rtm", ""},
        {"f:/loja/IMG/../../../../", ""},
        {"F:\\LOJA\\IMG\\..\\FOTOS\\camiseta.jpg", "/srv/loja/FOTOS/camiseta.jpg"},
        {"F:\\LOJA\\IMG\\.\\\\camiseta.jpg", "/srv/loja/IMG/camiseta.jpg"},
        {"F:\\LOJA\\RB\\PEDIDOS\\..\\", "/srv/relatorios/"},
        {"F:\\LOJA\\IMG\\..", "/srv/loja"},
        // not mapped: not this helper's to confine
        {"\\\\SERVIDOR\\IMG\\..\\x.jpg", "//SERVIDOR/IMG/../x.jpg"},
    };
    for (const auto &c : casos) {
        const QString guardado = QString::fromUtf8(c.guardado);
        QString obtido;
        try {
            obtido = MapStoredPath(guardado);
        } catch (const Exception &e) {
            obtido = e.Message();
        }
        if (*c.local)
            EXPECT_EQ(obtido, QString::fromUtf8(c.local)) << c.guardado;
        else
            EXPECT_EQ(obtido, QStringLiteral("O caminho gravado \"%1\" sai da pasta para a qual está mapeado (%2) e "
                                             "não pode ser usado.")
                                  .arg(guardado, guardado.contains(QStringLiteral("RB")) ? QStringLiteral("/srv/relatorios/")
                                                                                           : QStringLiteral("/srv/loja")))
                << c.guardado;
    }
    // a place that only shows a picture shows none for a refused one
    EXPECT_TRUE(MapStoredPathOrEmpty(QStringLiteral("F:\\LOJA\\..\\x.jpg")).isEmpty());
    EXPECT_EQ(MapStoredPathOrEmpty(QStringLiteral(" F:\\LOJA\\x.jpg ")), QStringLiteral("/srv/loja/x.jpg"));
    SetPathMappings(antes);
}

} // namespace
