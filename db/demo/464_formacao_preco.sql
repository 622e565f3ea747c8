-- The price formation on the demo store: its pricing clerk, and the T-shirts registered as the
-- product page now asks, so that she can save them and form their prices from the product screen.
--
-- The pricing clerk of the buying and stocking day, with a login role of the same name (member
-- of the users' group of 120_usuarios_filiais.sql) and a password of digits; the database
-- password and the system password are the same, the system password stored as the program
-- stores it (upper-case hexadecimal MD5).
--   PRECIFICADOR  pricing clerk: the product registration (3) with its price columns (70), from
--                 which she forms and programs the selling prices
-- She may log in to the program (307).

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'PRECIFICADOR') THEN
    BEGIN  -- another installation may create it at the same moment
      EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', 'PRECIFICADOR', '173205', qualdono() || '_USUARIOS');
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
END $$;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2, filatv, cfgini) VALUES
  ('001', '    24', 'PRECIFICADOR', 'MARCOS DOS PREÇOS', 2, upper(md5('173205')), NULL, NULL, NULL, 'F')
ON CONFLICT DO NOTHING;

INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', '    24', p.numper
  FROM (VALUES (307), (3), (70)) AS p(numper)
ON CONFLICT DO NOTHING;

-- The T-shirts were registered before the store filled its product lists (461): their fiscal
-- situations, classes, season, purpose, picture group and the grade items' units, as the
-- product page asks for them today, with what the store chose for its T-shirts. Only what is
-- still empty is filled.
UPDATE tt_pro SET sitipi = COALESCE(sitipi, '53'), sitpis = COALESCE(sitpis, '01'), sitcof = COALESCE(sitcof, '01'),
                  codenq = COALESCE(codenq, '999'), arrtru = COALESCE(arrtru, 'A'), codctr = COALESCE(codctr, 1),
                  class2 = COALESCE(class2, 10), class3 = COALESCE(class3, 10), class4 = COALESCE(class4, 10),
                  clsabc = COALESCE(clsabc, 1), clsxyz = COALESCE(clsxyz, 1), codsaz = COALESCE(codsaz, 10),
                  codfps = COALESCE(codfps, 0), codimg = COALESCE(codimg, 10), estche = COALESCE(estche, '0')
 WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_gra SET unidad = COALESCE(unidad, 'UN'), unifor = COALESCE(unifor, 'UN')
 WHERE filmat = '001' AND codmat = '    1';

-- The price-formation work rows of the T-shirts' and jeans' purchases carry their document
-- number right-aligned in nine places, as the price formation pads a number typed into its
-- document filter (the purchases of 070 hold theirs in eight).
UPDATE tw_fpv SET numnot = lpad(btrim(numnot), 9)
 WHERE numnot IS NOT NULL AND numnot <> lpad(btrim(numnot), 9);
