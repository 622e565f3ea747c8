-- The program's user of the schema owner: the first login of every database. The owner logs in
-- with the owner role's password, holds every permission and is never asked for the system
-- password, so the row keeps no digest.
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, cfgini)
SELECT '001', '     1', qualdono(), 'ADMINISTRADOR DO BANCO', 2, 'F'
 WHERE NOT EXISTS (SELECT 1 FROM tt_usu WHERE upper(apeusu) = upper(qualdono()));
